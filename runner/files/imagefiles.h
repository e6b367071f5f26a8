// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

#include "wholemaps.h"

// Writes the four whole-lattice maps as PNG files into the folder, one pixel per site:
// exchange-constants.png, exchange-energy.png, spins-hmin.png, spins-hmax.png.
void WriteMapImages(const std::filesystem::path& folder, const TWholeMaps& maps);

// Writes one whole-lattice map as a PNG file in the panel's colours, atomically; nothing
// for an empty map. Throws std::runtime_error.
void WriteMapImage(const std::filesystem::path& path, const TWholeMap& map, TMapPanel panel);
