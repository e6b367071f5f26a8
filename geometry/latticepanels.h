// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>

#include "commandport.h"

// Where the panels and the cells of the lattice maps lie on the window's surface, in
// client pixels. Plain geometry, no drawing.

struct TPixelRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    friend bool operator==(const TPixelRect&, const TPixelRect&) = default;
};

// Colours as 0xRRGGBB.
inline constexpr std::uint32_t WhiteRgb = 0xFFFFFF;
inline constexpr std::uint32_t BlackRgb = 0x000000;
inline constexpr std::uint32_t RedRgb = 0xFF0000;
inline constexpr std::uint32_t YellowRgb = 0xFFFF00;

std::uint32_t CellRgb(TCellColour colour);

// A rectangle shape: a one-pixel border in the pen colour around a face in the brush
// colour, or only the face when it has no border.
struct TShapeLook {
    TPixelRect Rect;
    std::optional<std::uint32_t> Border;
    std::uint32_t Face = WhiteRgb;
};

// The five 289 x 289 panels.
TShapeLook PanelLook(TPanel shape);

// The six 15 x 15 legend swatches, in no particular order.
inline constexpr int LegendSwatchCount = 6;
TShapeLook LegendSwatchLook(int index);

struct TPixelPoint {
    int X = 0;
    int Y = 0;
};

// The point from which a map panel's cells are counted. The lower panels count from
// one row above their shape's top edge.
TPixelPoint CellOrigin(TMapPanel panel);

// The 5 x 5 cell of site (i, j), sites counted from 1; i runs to the right, j
// downward, neighbouring cells overlap by one pixel. Only sites 1..70 in both
// directions have a cell.
std::optional<TPixelRect> CellRect(TMapPanel panel, int i, int j);
