// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QRgb>

#include "latticepanels.h"

// Drawing of the panels and map cells onto the window's surface, an RGB32 image in
// the window's client coordinates.

// A surface of the given size, filled with the background colour.
QImage MakeSurface(int width, int height, QRgb background);

// Lays the background over the shape's rectangle, then draws its border and face.
void DrawShape(QImage& surface, const TShapeLook& look, QRgb background);

// Fills a rectangle with one colour, clipped to the surface. Writes the scan lines
// directly: map cells are filled over a million times in a long run.
void FillPixels(QImage& surface, const TPixelRect& rect, std::uint32_t rgb);
