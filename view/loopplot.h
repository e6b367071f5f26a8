// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QImage>
#include <QRect>
#include <optional>

#include "commandport.h"
#include "loopplotgeometry.h"

class QPainter;

// Draws the hysteresis plot onto the window's surface image (client coordinates).
// Nothing is kept but the last frame's scale: every frame and point goes over what is
// already there, and only clearing the panel removes them.
class TLoopPlot {
public:
    TLoopPlot(QImage& surface, const QFont& labelFont);

    // Draws the field axis, then forms the scale for h0 and hmin and draws the rest
    // of the frame. When the scale cannot be formed, the CommandError leaves only the
    // field axis on the surface.
    void DrawFrame(long double h0, long double hmin);
    // Sets the pixel of the loop point (h, m) to black, if it lies on the surface.
    void PlotPoint(double h, double m);
    // The progress bar position for the field h, from the last frame's limits.
    int SweepProgress(TSweepBranch branch, double h) const;

    // The bounding rectangle of every pixel changed since the last call, for the
    // window to repaint; empty when nothing changed.
    QRect TakeChangedRect();

private:
    void DrawLine(QPainter& painter, const TFrameLine& line);
    void DrawLabel(QPainter& painter, const TFrameLabel& label);
    void MarkChanged(const QRect& rect);

    QImage& surface_;
    QFont labelFont_;
    long double h0_ = 0;
    long double hmin_ = 0;
    std::optional<TLoopPlotScale> scale_;
    QRect changed_;
};
