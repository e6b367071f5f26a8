// SPDX-License-Identifier: MIT
#include "wholemapimage.h"

#include "latticepanels.h"

namespace {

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

QImage WholeMapImage(const TWholeMap& map, TMapPanel panel) {
    if (map.Size <= 0) {
        return {};
    }
    QImage image(map.Size, map.Size, QImage::Format_RGB32);
    const QRgb face = 0xFF000000u | PanelLook(ShapeOf(panel)).Face;
    for (int j = 1; j <= map.Size; ++j) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(j - 1));
        for (int i = 1; i <= map.Size; ++i) {
            line[i - 1] = map.Coloured(i, j) ? 0xFF000000u | CellRgb(map.Colour(i, j)) : face;
        }
    }
    return image;
}
