// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <filesystem>
#include <optional>

#include "runparameters.h"
#include "wholemaps.h"

// Writes the four whole-lattice maps as PNG files into the folder, one pixel per site:
// exchange-constants.png, exchange-energy.png, spins-hmin.png, spins-hmax.png.
void WriteMapImages(const std::filesystem::path& folder, const TWholeMaps& maps);

// Writes an image as a PNG file, atomically.
void WritePngAtomically(const std::filesystem::path& path, const QImage& image);

// The main window after "Run LEE Constants" (seeded with `seed`), "Run QRF Fields" and
// "Run" with the study's texts, drawn offscreen by the window's own code. Needs a
// QApplication; lattices of at most 300 sites a side. Nothing when an exact (range)
// value cannot be typed into the window as a text it reads back exactly.
std::optional<QImage> RenderWindowAfterRealization(const TRunParameters& parameters,
                                                   std::uint32_t seed);
