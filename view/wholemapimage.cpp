// SPDX-License-Identifier: MIT
#include "wholemapimage.h"

#include "wholemappixels.h"

// Has WholeMapRow write each row of colours straight into the image's scan line, then sets the top
// byte to the 0xFF that RGB32 expects.
QImage WholeMapImage(const TWholeMap& map, TMapPanel panel) {
    if (map.Size <= 0) {
        return {};
    }
    QImage image(map.Size, map.Size, QImage::Format_RGB32);
    for (int j = 1; j <= map.Size; ++j) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(j - 1));
        WholeMapRow(map, panel, j, line);
        for (int i = 0; i < map.Size; ++i) {
            line[i] |= 0xFF000000u;
        }
    }
    return image;
}
