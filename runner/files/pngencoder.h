// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Fills row y (0 at the top) of an image with `width` pixels 0xRRGGBB; throws nothing.
using TRowPixels = std::function<void(int y, std::uint32_t* pixels)>;

// The PNG file of an opaque width x height image, asked for row by row, as Qt's image
// writer makes it from an RGB32 image made without an application object: 8-bit RGB,
// 100 dots per inch, libpng's default compression and filters. Throws std::runtime_error.
std::string RgbPng(int width, int height, const TRowPixels& row);
