// SPDX-License-Identifier: MIT
#pragma once

#include <climits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "commandport.h"

// Where the hysteresis plot puts its pixels. Plain arithmetic, no drawing: the plot
// panel spans columns 637..925 and rows 343..631, centred on (781, 487).

struct TPixel {
    int x;
    int y;
    friend bool operator==(const TPixel&, const TPixel&) = default;
};

// A horizontal or vertical line: paints `from` and every pixel up to `to`, but not `to`.
struct TFrameLine {
    TPixel from;
    TPixel to;
    friend bool operator==(const TFrameLine&, const TFrameLine&) = default;
};

// Text whose cell has its top-left corner at `topLeft`, drawn on an opaque white cell.
struct TFrameLabel {
    TPixel topLeft;
    std::string text;
    friend bool operator==(const TFrameLabel&, const TFrameLabel&) = default;
};

using TFrameItem = std::variant<TFrameLine, TFrameLabel>;

// Columns [left, right) that can show anything; ticks outside it are left out.
struct TColumnRange {
    int left = INT_MIN;
    int right = INT_MAX;
};

// The field axis across the panel's centre row. It is drawn before anything is
// computed, so it is on the surface even when the scale cannot be formed.
inline constexpr TFrameLine FieldAxis{{637, 487}, {926, 487}};

// The per-run scale of the plot for the limits H0 (initial field) and Hmin (minimum
// field), both taken unrounded from their text conversion.
struct TLoopPlotScale {
    long double H0 = 0;
    long double Hmin = 0;
    double InitialFieldX = 0;  // column of H0
    double MinFieldX = 0;      // column of Hmin
    double FieldScale = 0;     // pixels per unit of field
    long double ZeroFieldX = 0;

    // Throws CommandError when a divisor is 0 (H0 = -0.5, Hmin = 0.5, or both 0).
    static TLoopPlotScale Compute(long double h0, long double hmin);

    int X0() const;  // column of zero field, truncated
    int S() const;   // pixels per unit of field, truncated
};

// Everything of the frame after the field axis, in drawing order: positive field
// ticks, "1", "H", negative field ticks, "-1", the magnetization axis and its ticks,
// then "1", "M", "0", "-1" beside that axis.
std::vector<TFrameItem> LoopFrameItems(const TLoopPlotScale& scale,
                                       TColumnRange visible = TColumnRange{});

// The number of field ticks right and left of zero field.
long long PositiveTickCount(long double h0);
long long NegativeTickCount(long double hmin);

// The pixel of the loop point (h, m), or nothing when it lies beyond the int range.
std::optional<TPixel> LoopPointPixel(const TLoopPlotScale& scale, double h, double m);

// The progress bar position after the field moved to h on the given branch. Throws
// CommandError when H0 + abs(Hmin) is 0.
int SweepProgressValue(long double h0, long double hmin, TSweepBranch branch, double h);
// Whether SweepProgressValue(h0, hmin, branch, h) returns for every branch and finite h.
bool SweepProgressNeverFails(long double h0, long double hmin);
