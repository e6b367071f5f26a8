// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

// Sorts site indices (fewer than 2^32 of them), each below `bound`, into ascending order.
// Large arrays go by their digits, 11 bits a pass (a comparison sort mispredicts about every
// other branch on such data), through `scratch`, which may end up holding the array's old
// storage; small ones by comparison.
void SortSites(std::vector<std::uint32_t>& sites, std::uint64_t bound,
               std::vector<std::uint32_t>& scratch);
