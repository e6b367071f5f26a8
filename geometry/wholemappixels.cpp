// SPDX-License-Identifier: MIT
#include "wholemappixels.h"

#include "latticepanels.h"

namespace {

// Turns one row of a whole-lattice map into colours, matching each map panel to its shape so that
// uncoloured sites take that panel's face.
TPanel ShapeOf(TMapPanel panel) {
    switch (panel) {
        case TMapPanel::Lee:
            return TPanel::LeeMap;
        case TMapPanel::Energy:
            return TPanel::EnergyMap;
        case TMapPanel::HMin:
            return TPanel::HMinMap;
        case TMapPanel::HMax:
            return TPanel::HMaxMap;
    }
    return TPanel::LeeMap;
}

}  // namespace

// The caller provides room for map.Size pixels, since site i lands at index i - 1.
void WholeMapRow(const TWholeMap& map, TMapPanel panel, int j, std::uint32_t* pixels) {
    const std::uint32_t face = PanelLook(ShapeOf(panel)).Face;
    for (int i = 1; i <= map.Size; ++i) {
        pixels[i - 1] = map.Coloured(i, j) ? CellRgb(map.Colour(i, j)) : face;
    }
}
