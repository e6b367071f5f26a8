// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "wholemaps.h"

// A map of the whole lattice as pixels, one per site: row j - 1 holds sites (1..Size, j)
// from left to right (i to the right, j downward, as on the panels), in the panels'
// colours as 0xRRGGBB; uncoloured sites show the panel's face. Plain pixels, no Qt, so
// that the map images and the window's saved maps are the same pixels.
void WholeMapRow(const TWholeMap& map, TMapPanel panel, int j, std::uint32_t* pixels);
