// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "environmentsites.h"

// The sites of the block in ascending order of their random fields, equal fields in
// ascending index. Sorted once: the sites go into buckets by a monotone function of the
// field (one pass), and each bucket, a few sites long, is sorted by itself, so the sort
// needs 4 bytes a site for the order and half a byte while it runs.
std::vector<std::uint32_t> RandomFieldOrder(const TEnvironmentSites& sites);
