// SPDX-License-Identifier: MIT
#include "latticepanels.h"

#include <array>

namespace {

constexpr int PanelSize = 289;
constexpr int SwatchSize = 15;
constexpr int CellStep = 4;
// One more than CellStep, so neighbouring cells share a one-pixel edge: along an axis, cell 1
// covers offsets 4 to 8 from the origin and cell 2 covers 8 to 12.
constexpr int CellSize = 5;

// Leaving out the border gives a look with no border at all, which differs from a border in the
// face's colour.
constexpr TShapeLook Swatch(int left, int top, std::uint32_t face,
                            std::optional<std::uint32_t> border = std::nullopt) {
    return {{left, top, SwatchSize, SwatchSize}, border, face};
}

}  // namespace

std::uint32_t CellRgb(TCellColour colour) {
    switch (colour) {
        case TCellColour::White:
            return WhiteRgb;
        case TCellColour::Red:
            return RedRgb;
        case TCellColour::Black:
            return BlackRgb;
        case TCellColour::Yellow:
            return YellowRgb;
    }
    // Reached only by a value outside the enumerators, which is shown as white.
    return WhiteRgb;
}

TShapeLook PanelLook(TPanel shape) {
    // The panels share one size, so the cases differ only in position, border and face.
    const auto panel = [](int left, int top, std::uint32_t border, std::uint32_t face) {
        return TShapeLook{{left, top, PanelSize, PanelSize}, border, face};
    };
    switch (shape) {
        case TPanel::LeeMap:
            return panel(21, 20, RedRgb, WhiteRgb);
        case TPanel::HMaxMap:
            return panel(317, 20, BlackRgb, YellowRgb);
        case TPanel::EnergyMap:
            return panel(21, 343, BlackRgb, YellowRgb);
        case TPanel::HMinMap:
            return panel(317, 343, BlackRgb, YellowRgb);
        case TPanel::LoopPlot:
            return panel(637, 343, BlackRgb, WhiteRgb);
    }
    return {};
}

TShapeLook LegendSwatchLook(int index) {
    // The position in this table is the index callers pass, so reordering the entries changes
    // which swatch each index gives.
    static constexpr std::array<TShapeLook, LegendSwatchCount> swatches = {
        Swatch(88, 312, RedRgb),               // Shape15 "J>1"
        Swatch(208, 312, WhiteRgb),            // Shape16 "J=1"
        Swatch(80, 636, BlackRgb),             // Shape17 "FM EE>4"
        Swatch(200, 636, YellowRgb),           // Shape20 "FM EE=<4"
        Swatch(384, 636, BlackRgb, BlackRgb),  // Shape13 "S= 1"
        Swatch(504, 636, YellowRgb),           // Shape14 "S= -1"
    };
    // at() checks the range: a negative index becomes a huge unsigned number in the cast, so it
    // throws std::out_of_range just as one past the end does.
    return swatches.at(static_cast<std::size_t>(index));
}

// The point that cell offsets are counted from, kept apart from PanelLook's corners: in the lower
// row it is at 342, where the panel's top is 343, so moving a panel means changing both functions.
TPixelPoint CellOrigin(TMapPanel panel) {
    switch (panel) {
        case TMapPanel::Lee:
            return {21, 20};
        case TMapPanel::Energy:
            return {21, 342};
        case TMapPanel::HMin:
            return {317, 342};
        case TMapPanel::HMax:
            return {317, 20};
    }
    return {};
}

std::optional<TPixelRect> CellRect(TMapPanel panel, int i, int j) {
    // Sites are numbered from 1 to PaintedSites in both directions; anything outside gets no
    // rectangle, so callers must handle an empty result.
    if (i < 1 || j < 1 || i > PaintedSites || j > PaintedSites) {
        return std::nullopt;
    }
    const TPixelPoint origin = CellOrigin(panel);
    // i runs to the right and j downwards. On the Lee map, i = 1 and j = 2 give the corner (21 +
    // 4, 20 + 8) = (25, 28).
    return TPixelRect{origin.X + CellStep * i, origin.Y + CellStep * j, CellSize, CellSize};
}
