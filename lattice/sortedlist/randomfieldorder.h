// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "environmentsites.h"

// The sites of the block by kind (TEnvironmentSites::KindOf), and within a kind in
// ascending order of their random fields, equal fields in ascending index. Sorted once:
// the sites go into buckets by kind and a monotone function of the field (one pass), and
// each bucket, a few sites long, is sorted by itself, so the sort needs 4 bytes a site for
// the order and a quarter while it runs. `kindStart` receives where each kind begins, and the
// end of the last.
std::vector<std::uint32_t> RandomFieldOrder(const TEnvironmentSites& sites,
                                            std::array<std::size_t, 4>& kindStart);
