// SPDX-License-Identifier: MIT
#include "loopplotgeometry.h"

#include <algorithm>
#include <cmath>

#include "checkedarith.h"

namespace {

constexpr int CentreColumn = 781;
constexpr int CentreRow = 487;
constexpr int PanelTop = 343;
constexpr int PanelBottomEnd = 632;  // one past the panel's last row
constexpr int FieldTickTop = 485;
constexpr int FieldTickEnd = 491;
constexpr int FieldLabelRow = 495;
constexpr int MagnetizationTickHalfWidth = 3;

// Whole part toward zero, clamped into the int range first so that no conversion is
// undefined. NaN never reaches here: every divisor is checked.
int TruncateToInt(long double value) {
    const long double whole = std::trunc(value);
    if (!(whole >= static_cast<long double>(INT_MIN))) {
        return INT_MIN;
    }
    if (whole > static_cast<long double>(INT_MAX)) {
        return INT_MAX;
    }
    return static_cast<int>(whole);
}

int ClampToInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

long long FloorDiv(long long n, long long d) {
    const long long q = n / d;
    return (n % d != 0 && ((n < 0) != (d < 0))) ? q - 1 : q;
}

long long CeilDiv(long long n, long long d) {
    const long long q = n / d;
    return (n % d != 0 && ((n < 0) == (d < 0))) ? q + 1 : q;
}

TFrameLine FieldTick(long long column) {
    const int x = static_cast<int>(column);
    return {{x, FieldTickTop}, {x, FieldTickEnd}};
}

// Ticks k = 1..count at columns x0 + k * step. Only those inside `visible` can show;
// the others are left out, so absurd limits do not produce billions of lines. With
// step 0 every tick repeats the first line, which changes no pixel.
void AppendFieldTicks(std::vector<TFrameItem>& items, long long x0, long long step, long long count,
                      TColumnRange visible) {
    if (count < 1 || visible.left >= visible.right) {
        return;
    }
    const long long toLeft = visible.left - x0;
    const long long toRight = static_cast<long long>(visible.right) - 1 - x0;
    if (step == 0) {
        if (toLeft <= 0 && toRight >= 0) {
            items.emplace_back(FieldTick(x0));
        }
        return;
    }
    long long first = step > 0 ? CeilDiv(toLeft, step) : CeilDiv(toRight, step);
    long long last = step > 0 ? FloorDiv(toRight, step) : FloorDiv(toLeft, step);
    first = std::max(first, 1LL);
    last = std::min(last, count);
    for (long long k = first; k <= last; ++k) {
        items.emplace_back(FieldTick(x0 + k * step));
    }
}

TFrameLabel Label(long double column, int row, const char* text) {
    return {{TruncateToInt(column), row}, text};
}

}  // namespace

TLoopPlotScale TLoopPlotScale::Compute(long double h0, long double hmin) {
    TLoopPlotScale scale;
    scale.H0 = h0;
    scale.Hmin = hmin;
    // The three quantities are stored as doubles; everything built on them starts
    // from those rounded values.
    scale.InitialFieldX = StoreDouble(h0 * CheckedDivide(144.0L, h0 + 0.5L) + CentreColumn);
    scale.MinFieldX = StoreDouble(hmin * CheckedDivide(144.0L, -hmin + 0.5L) + CentreColumn);
    const long double span = std::fabs(static_cast<long double>(scale.InitialFieldX)) -
                             std::fabs(static_cast<long double>(scale.MinFieldX));
    scale.FieldScale = StoreDouble(CheckedDivide(span, std::fabs(h0) + std::fabs(hmin)));
    // Zero field stays at extended precision: its column may sit just below a whole
    // number where the double result would land exactly on it.
    scale.ZeroFieldX = scale.InitialFieldX - h0 * scale.FieldScale;
    return scale;
}

int TLoopPlotScale::X0() const {
    return TruncateToInt(ZeroFieldX);
}

int TLoopPlotScale::S() const {
    return TruncateToInt(FieldScale);
}

long long PositiveTickCount(long double h0) {
    const bool fractional = std::fabs(std::trunc(h0) - h0) != 0;
    return TruncateToInt(std::fabs(h0)) + (fractional ? 1 : 0);
}

long long NegativeTickCount(long double hmin) {
    const bool halfOrMore = std::fabs(std::trunc(hmin) - hmin) >= 0.5L;
    return TruncateToInt(std::fabs(hmin)) + (halfOrMore ? 1 : 0);
}

std::vector<TFrameItem> LoopFrameItems(const TLoopPlotScale& scale, TColumnRange visible) {
    const long double initialX = scale.InitialFieldX;
    const long double fieldScale = scale.FieldScale;
    const long double zeroShift = scale.H0 * fieldScale;
    // Ticks and the magnetization axis combine the truncated zero column and scale.
    const long long x0 = scale.X0();
    const long long s = scale.S();

    std::vector<TFrameItem> items;
    AppendFieldTicks(items, x0, s, PositiveTickCount(scale.H0), visible);
    // Label offsets go onto InitialFieldX first; only the final sum is truncated.
    items.emplace_back(Label(((initialX - 3) - zeroShift) + fieldScale, FieldLabelRow, "1"));
    items.emplace_back(TFrameLabel{{913, 469}, "H"});
    AppendFieldTicks(items, x0, -s, NegativeTickCount(scale.Hmin), visible);
    items.emplace_back(Label(((initialX - 5) - zeroShift) - fieldScale, FieldLabelRow, "-1"));

    const int axis = ClampToInt(x0);
    items.emplace_back(TFrameLine{{axis, PanelTop}, {axis, PanelBottomEnd}});
    const int tickLeft = ClampToInt(x0 - MagnetizationTickHalfWidth);
    const int tickEnd = ClampToInt(x0 + MagnetizationTickHalfWidth);
    for (int k = 1; k <= 4; ++k) {
        const long double offset = ((k / 4.0L) * 144) / 1.2L;
        const int above = TruncateToInt(CentreRow - offset);
        const int below = TruncateToInt(offset + CentreRow);
        items.emplace_back(TFrameLine{{tickLeft, above}, {tickEnd, above}});
        items.emplace_back(TFrameLine{{tickLeft, below}, {tickEnd, below}});
    }

    items.emplace_back(Label((initialX - 12) - zeroShift, 355, "1"));
    items.emplace_back(Label((initialX + 10) - zeroShift, 351, "M"));
    items.emplace_back(Label((initialX - 12) - zeroShift, 472, "0"));
    items.emplace_back(Label((initialX - 15) - zeroShift, 607, "-1"));
    return items;
}

std::optional<TPixel> LoopPointPixel(const TLoopPlotScale& scale, double h, double m) {
    const long double fieldScale = scale.FieldScale;
    const long double initialX = scale.InitialFieldX;
    const long double rowsPerUnit = 144.0L / 1.2L;
    // Both coordinates are rounded to double before truncation.
    const double x = static_cast<double>((initialX - scale.H0 * fieldScale) + h * fieldScale);
    const double y = static_cast<double>(CentreRow - rowsPerUnit * m);
    const double column = std::trunc(x);
    const double row = std::trunc(y);
    const auto inRange = [](double v) { return v >= INT_MIN && v <= INT_MAX; };
    if (!inRange(column) || !inRange(row)) {
        return std::nullopt;
    }
    return TPixel{static_cast<int>(column), static_cast<int>(row)};
}

int SweepProgressValue(long double h0, long double hmin, TSweepBranch branch, double h) {
    const long double range = h0 + std::fabs(hmin);
    const long double field = h;
    long double position;
    if (branch == TSweepBranch::Descending) {
        position = CheckedDivide(h0 - field, range) * 50;
    } else if (field < 0) {
        position = CheckedDivide(std::fabs(hmin) - std::fabs(field), range) * 50 + 50;
    } else {
        position = CheckedDivide(field - hmin, range) * 50 + 50;
    }
    return TruncateToInt(std::nearbyint(position));
}

// Only the division can fail. With a finite divisor of at least 1 and finite H0 and Hmin, no
// finite field makes a dividend NaN, and no quotient of a finite dividend overflows.
bool SweepProgressNeverFails(long double h0, long double hmin) {
    const long double range = h0 + std::fabs(hmin);
    return std::isfinite(range) && range >= 1.0L;
}
