// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "scanjob.h"

// A result another rank sends to rank 0 travels sealed with the seed it was computed
// from and the digest of its unit's inputs (studydigest.h), as that rank's own job has
// them. Rank 0 opens it against its own job: a result made from any other input is
// refused before it can be journaled or summed.

// The rank's encoded result of `unit`, sealed.
std::string SealResult(const TScanJob& job, long long unit, const std::string& encoded);

// The encoded result, when the seal is the one rank 0's job gives `unit`. Throws
// std::runtime_error naming the rank and what differs otherwise.
std::string OpenSealedResult(const TScanJob& job, long long unit, const std::string& sealed,
                             int rank);
