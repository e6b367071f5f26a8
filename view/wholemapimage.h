// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>

#include "wholemaps.h"

// A map of the whole lattice as an image with one pixel per site: site (i, j) at
// column i - 1, row j - 1 (i to the right, j downward, as on the panels), in the
// panels' colours; uncoloured sites show the panel's face. An empty map gives a null image.
QImage WholeMapImage(const TWholeMap& map, TMapPanel panel);
