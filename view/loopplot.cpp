// SPDX-License-Identifier: MIT
#include "loopplot.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <type_traits>
#include <variant>

TLoopPlot::TLoopPlot(QImage& surface, const QFont& labelFont)
    : surface_(surface), labelFont_(labelFont) {}

void TLoopPlot::DrawFrame(long double h0, long double hmin) {
    h0_ = h0;
    hmin_ = hmin;
    scale_.reset();
    {
        QPainter painter(&surface_);
        DrawLine(painter, FieldAxis);
    }
    scale_ = TLoopPlotScale::Compute(h0, hmin);

    QPainter painter(&surface_);
    painter.setFont(labelFont_);
    const TColumnRange visible{0, surface_.width()};
    for (const TFrameItem& item : LoopFrameItems(*scale_, visible)) {
        std::visit(
            [&](const auto& element) {
                if constexpr (std::is_same_v<std::decay_t<decltype(element)>, TFrameLine>) {
                    DrawLine(painter, element);
                } else {
                    DrawLabel(painter, element);
                }
            },
            item);
    }
}

void TLoopPlot::PlotPoint(double h, double m) {
    if (!scale_) {
        return;
    }
    const std::optional<TPixel> pixel = LoopPointPixel(*scale_, h, m);
    if (!pixel || !surface_.valid(pixel->x, pixel->y)) {
        return;
    }
    surface_.setPixel(pixel->x, pixel->y, qRgb(0, 0, 0));
    MarkChanged(QRect(pixel->x, pixel->y, 1, 1));
}

int TLoopPlot::SweepProgress(TSweepBranch branch, double h) const {
    return SweepProgressValue(h0_, hmin_, branch, h);
}

QRect TLoopPlot::TakeChangedRect() {
    const QRect changed = changed_;
    changed_ = QRect();
    return changed;
}

// A span of single pixels from `from` up to, but not including, `to`. Only the part
// on the surface is filled; 64-bit ends keep far-off lines from overflowing.
void TLoopPlot::DrawLine(QPainter& painter, const TFrameLine& line) {
    const bool horizontal = line.from.y == line.to.y;
    const int across = horizontal ? line.from.y : line.from.x;
    if (across < 0 || across >= (horizontal ? surface_.height() : surface_.width())) {
        return;
    }
    const long long a = horizontal ? line.from.x : line.from.y;
    const long long b = horizontal ? line.to.x : line.to.y;
    if (a == b) {
        return;
    }
    // Pixels a..b-1 going up, or b+1..a going down.
    long long first = a < b ? a : b + 1;
    long long last = a < b ? b - 1 : a;
    const long long limit = horizontal ? surface_.width() : surface_.height();
    first = std::max(first, 0LL);
    last = std::min(last, limit - 1);
    if (first > last) {
        return;
    }
    const int length = static_cast<int>(last - first + 1);
    const QRect span = horizontal ? QRect(static_cast<int>(first), line.from.y, length, 1)
                                  : QRect(line.from.x, static_cast<int>(first), 1, length);
    painter.fillRect(span, Qt::black);
    MarkChanged(span);
}

// The text cell (advance width x line height) is filled white, then the text is
// drawn in black with its top-left corner at the label's position.
void TLoopPlot::DrawLabel(QPainter& painter, const TFrameLabel& label) {
    // A cell starting right of or below the surface shows nothing (and a far-off
    // position must not overflow the rectangle's arithmetic).
    if (label.topLeft.x >= surface_.width() || label.topLeft.y >= surface_.height()) {
        return;
    }
    const QFontMetrics metrics = painter.fontMetrics();
    const QString text = QString::fromStdString(label.text);
    const QRect cell(label.topLeft.x, label.topLeft.y, metrics.horizontalAdvance(text),
                     metrics.height());
    painter.fillRect(cell, Qt::white);
    painter.setPen(Qt::black);
    painter.drawText(cell.x(), cell.y() + metrics.ascent(), text);
    MarkChanged(cell.intersected(surface_.rect()));
}

void TLoopPlot::MarkChanged(const QRect& rect) {
    changed_ = changed_.united(rect);
}
