// SPDX-License-Identifier: MIT
#include "panelsurface.h"

#include <algorithm>

// Creates the RGB32 surface and paints rectangles on it; a shape is a stack of fills, each clipped
// to the surface by FillPixels.
QImage MakeSurface(int width, int height, QRgb background) {
    QImage surface(width, height, QImage::Format_RGB32);
    surface.fill(background);
    return surface;
}

void DrawShape(QImage& surface, const TShapeLook& look, QRgb background) {
    const TPixelRect& r = look.Rect;
    FillPixels(surface, r, background & 0xFFFFFFu);
    if (!look.Border) {
        FillPixels(surface, r, look.Face);
        return;
    }
    // The border is a full fill that the face then covers except for a one-pixel edge: a 10 x 6
    // shape gets an 8 x 4 face.
    FillPixels(surface, r, *look.Border);
    FillPixels(surface, {r.Left + 1, r.Top + 1, r.Width - 2, r.Height - 2}, look.Face);
}

void FillPixels(QImage& surface, const TPixelRect& rect, std::uint32_t rgb) {
    const int left = std::max(rect.Left, 0);
    const int top = std::max(rect.Top, 0);
    const int right = std::min(rect.Left + rect.Width, surface.width());
    const int bottom = std::min(rect.Top + rect.Height, surface.height());
    // Also catches a zero or negative size, such as the face of a bordered shape two pixels wide.
    if (left >= right || top >= bottom) {
        return;
    }
    const QRgb pixel = 0xFF000000u | rgb;
    uchar* const bits = surface.bits();  // detaches at most once per fill
    const qsizetype stride = surface.bytesPerLine();
    for (int y = top; y < bottom; ++y) {
        auto* line = reinterpret_cast<QRgb*>(bits + y * stride);
        std::fill(line + left, line + right, pixel);
    }
}
