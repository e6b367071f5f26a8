// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "scanjob.h"

// Digests (64-bit FNV-1a) of what results depend on, so that the ranks of a job can tell
// that they compute one study: a rank that would run another program version or other
// options, or a result made from other inputs, is caught before it reaches the journal.

// The whole job but its seed (which rank 0 alone may decide): the program version, every
// point's texts and exact values, the realizations, the dynamics, the maps kept, the
// snapshots asked for and how seeds are dealt to points.
std::uint64_t StudyDigest(const TScanJob& job);

// One unit: its point's parameters, its seed and what its result keeps.
std::uint64_t UnitDigest(const TScanJob& job, long long unit);
