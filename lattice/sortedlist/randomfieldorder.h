// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "environmentsites.h"

// Where each group of sites begins in the order, and the end of the last.
using TGroupStarts = std::array<std::size_t, TEnvironmentSites::Groups + 1>;

// The sites of the block by group (TEnvironmentSites::KeptGroup, which must be kept), and within a
// group in ascending order of their random fields, equal fields in ascending index. Sorted once:
// the sites go into buckets of a few thousand by group and a monotone function of the field (one
// pass), and each bucket is sorted with its fields gathered beside it, so the sort needs 4 bytes a
// site for the order and a few megabytes more while it runs. `order` receives the sites
// (sites.Sites() of them).
void RandomFieldOrder(const TEnvironmentSites& sites, TGroupStarts& groupStart,
                      std::uint32_t* order);
