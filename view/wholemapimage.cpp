// SPDX-License-Identifier: MIT
#include "wholemapimage.h"

#include "latticepanels.h"

namespace {

TPanelShape ShapeOf(TMapPanel panel) {
    switch (panel) {
        case TMapPanel::Lee:
            return TPanelShape::Shape1;
        case TMapPanel::Energy:
            return TPanelShape::Shape3;
        case TMapPanel::HMin:
            return TPanelShape::Shape4;
        case TMapPanel::HMax:
            return TPanelShape::Shape2;
    }
    return TPanelShape::Shape1;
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
