// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "commandport.h"
#include "fieldsign.h"

// The sign of a site's local field at any field of a branch, and the first field step
// at which that sign changes, its exchange field staying as it is.
//
// A visit stores (E + R) + H, added at extended precision and rounded to double. With
// a = E + R as the extended sum forms it, the sign of the stored value is the sign of
// the exact a + H: E, R and H are doubles, so a and every sum formed from it are whole
// multiples of 2^-1074; a nonzero one is at least that in size, and rounding to nearest
// neither reaches zero nor changes a sign (no overflow is possible where this engine
// runs). So the sign is where H lies against the crossing c = -a: positive above it,
// zero on it, negative below, and every test is an exact comparison at extended
// precision.
//
// Within a branch H is monotone in the step (falling on the descending branch, rising
// on the ascending one), so the sign changes at most twice and only one way. The first
// step of another sign is found at the step the field grid puts the crossing, or the
// one after, and by bisection when that estimate is off.

// The crossing of a local field, c = -(E + R) as the extended sum forms it. A double
// H converts to extended exactly, so comparing H with c is exact.
struct TCrossing {
    long double C;

    // Above the crossing both tests hold, on it one, below it none.
    TFieldSign SignAt(double h) const {
        const long double field = h;
        return static_cast<TFieldSign>(static_cast<int>(field > C) + static_cast<int>(field >= C));
    }
    // Near enough for a guess.
    double Approximately() const { return static_cast<double>(C); }
};

// The crossing of a site whose exchange field plus random field is `fieldAndRandom`.
inline TCrossing CrossingOf(long double fieldAndRandom) {
    return {-fieldAndRandom};
}

class TThresholdSearch {
public:
    TThresholdSearch(TSweepBranch branch, const std::vector<double>& fields, double fieldStep)
        : Descending(branch == TSweepBranch::Descending),
          Fields(fields.data()),
          Count(static_cast<std::uint32_t>(fields.size())),
          First(fields.empty() ? 0.0 : fields.front()),
          StepsPerField(1.0 / fieldStep) {}

    // The first step after `from` at which the local field's sign is other than `sign`,
    // its sign at `from`; Steps() when there is none in the branch.
    std::uint32_t FirstChange(const TCrossing& crossing, TFieldSign sign,
                              std::uint32_t from) const {
        std::uint32_t lo = from;   // sign unchanged at lo
        std::uint32_t hi = Count;  // changed at hi (Count stands for beyond the branch)
        const auto changed = [&](std::uint32_t k) { return crossing.SignAt(Fields[k]) != sign; };
        // The grid's guess: H_k = H_0 -+ k step reaches the crossing at k = guess, so the
        // change is at the step after floor(guess), or at floor(guess) itself, clamped
        // into the steps left. Tested without branches on the outcome.
        const double c = crossing.Approximately();
        double guess = (Descending ? First - c : c - First) * StepsPerField;
        guess = guess > static_cast<double>(lo) ? guess : static_cast<double>(lo);
        guess = guess < static_cast<double>(hi - 1) ? guess : static_cast<double>(hi - 1);
        const auto k = static_cast<std::uint32_t>(guess);  // lo <= k <= hi - 1
        const bool changedAtK = changed(k);                // false when k = lo
        const std::uint32_t after = k + 1 < hi ? k + 1 : k;
        const bool changedAfter = (k + 1 == hi) | changed(after);
        // A sign that can only move the other way never changes.
        const bool oneWay = sign == (Descending ? TFieldSign::Negative : TFieldSign::Positive);
        if (oneWay | (!changedAtK & changedAfter)) [[likely]] {
            return oneWay ? Count : k + 1;
        }
        // The guess was off: bisect on the side it shows.
        (changedAtK ? hi : lo) = k;
        while (hi - lo > 1) {
            const std::uint32_t mid = lo + (hi - lo) / 2;
            (changed(mid) ? hi : lo) = mid;
        }
        return hi;
    }

    std::uint32_t Steps() const { return Count; }
    double Field(std::uint32_t k) const { return Fields[k]; }

private:
    bool Descending;
    const double* Fields;
    std::uint32_t Count;
    double First;
    double StepsPerField;
};
