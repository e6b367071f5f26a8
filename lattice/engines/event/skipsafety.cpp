// SPDX-License-Identifier: MIT
#include "skipsafety.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace {

constexpr long double SafeMagnitude = 1e300L;

// The largest magnitude seen; a NaN or an infinity makes it infinite.
class TMaxMagnitude {
public:
    void Add(double value) {
        const long double magnitude = std::fabs(static_cast<long double>(value));
        // Written as a negated <= because a NaN fails every comparison and so enters the branch.
        // Once Largest is infinite, no later finite value can lower it.
        if (!(magnitude <= Largest)) {
            Largest = std::isfinite(magnitude) ? magnitude : INFINITY;
        }
    }
    long double Value() const { return Largest; }

private:
    long double Largest = 0;
};

bool IsWholeSpin(double spin) {
    return spin == 1.0 || spin == -1.0 || spin == 0.0;  // 0.0 == -0.0
}

}  // namespace

bool SkippingIsExact(const TLatticeState& s, int n, const TBranchFields& fields, double fieldStep) {
    // n is widened before multiplying, so the product cannot wrap in 32 bits: n = 65535 gives
    // 4294836225 and passes, n = 65536 gives 4294967296 and is refused.
    if (!fields.Complete || n < 1 || static_cast<std::uint64_t>(n) * n >= UINT32_MAX) {
        return false;
    }
    TMaxMagnitude exchange;
    TMaxMagnitude random;
    TMaxMagnitude applied;
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            if (!IsWholeSpin(s.Spin(i, j))) {
                return false;
            }
            exchange.Add(s.Exchange(i, j));
            random.Add(s.RandomField(i, j));
        }
    }
    // A lattice of size 1 reads (1, 2) and (2, 1), outside itself.
    if (n == 1) {
        // Only spins and exchange constants are taken here; the random field of these two sites
        // enters no sum.
        for (const auto& [i, j] : {std::pair{1, 2}, std::pair{2, 1}}) {
            if (!IsWholeSpin(s.Spin(i, j))) {
                return false;
            }
            exchange.Add(s.Exchange(i, j));
        }
    }
    applied.Add(fields.InitialField);
    for (double h : fields.Descending) {
        applied.Add(h);
    }
    for (double h : fields.Ascending) {
        applied.Add(h);
    }
    const long double bound =
        4.0L * exchange.Value() + random.Value() + applied.Value() + std::fabs(fieldStep);
    // An infinite term makes the bound infinite and a NaN step makes it NaN; both fail this test,
    // so the answer is false.
    return bound < SafeMagnitude;
}
