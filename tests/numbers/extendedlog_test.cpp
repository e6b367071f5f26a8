// SPDX-License-Identifier: MIT
// The extended logarithm against GNU MPFR, whose mpfr_log at 64 bits of precision is the
// correctly rounded logarithm by construction, hard cases included (a 113-bit reference
// cannot decide the arguments just below 1 whose logarithm lies within 2^-120 of a
// midpoint). Equality is demanded everywhere: the logarithm must not depend on the chip.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "extendedbits.h"
#include "extendedlog.h"

namespace {

// Counts the arguments whose logarithm differs from the correctly rounded one, and
// measures the relative error of the unrounded pair against a 200-bit logarithm for
// every measureEvery-th argument.
class Comparison {
public:
    explicit Comparison(long measureEvery) : measureEvery_(measureEvery) {
        mpfr_inits2(64, argument_, rounded_, static_cast<mpfr_ptr>(nullptr));
        mpfr_inits2(200, precise_, pair_, static_cast<mpfr_ptr>(nullptr));
    }
    ~Comparison() {
        mpfr_clears(argument_, rounded_, precise_, pair_, static_cast<mpfr_ptr>(nullptr));
    }
    Comparison(const Comparison&) = delete;
    Comparison& operator=(const Comparison&) = delete;

    void Check(long double s) {
        mpfr_set_ld(argument_, s, MPFR_RNDN);  // exact: 64 bits
        mpfr_log(rounded_, argument_, MPFR_RNDN);
        if (ExtendedLog(s) != mpfr_get_ld(rounded_, MPFR_RNDN) && differing_++ == 0) {
            firstDiffering_ = s;
        }
        if (compared_++ % measureEvery_ == 0 && s != 1.0L) {
            largestError_ = std::max(largestError_, RelativeErrorOfPair());
        }
    }

    long Compared() const { return compared_; }

    void ExpectAllEqual() const {
        EXPECT_EQ(differing_, 0) << "of " << compared_
                                 << ", first at s = " << static_cast<double>(firstDiffering_);
        EXPECT_LT(largestError_, std::ldexp(1.0, -110)) << "the stated error bound";
    }

private:
    double RelativeErrorOfPair() {
        const LogPair pair = ExtendedLogPair(mpfr_get_ld(argument_, MPFR_RNDN));
        mpfr_log(precise_, argument_, MPFR_RNDN);
        mpfr_set_ld(pair_, pair.hi, MPFR_RNDN);
        mpfr_t lo;
        mpfr_init2(lo, 64);
        mpfr_set_ld(lo, pair.lo, MPFR_RNDN);
        mpfr_add(pair_, pair_, lo, MPFR_RNDN);  // exact at 200 bits
        mpfr_clear(lo);
        mpfr_sub(pair_, pair_, precise_, MPFR_RNDN);
        mpfr_div(pair_, pair_, precise_, MPFR_RNDN);
        return std::fabs(mpfr_get_d(pair_, MPFR_RNDN));
    }

    long measureEvery_;
    long compared_ = 0;
    long differing_ = 0;
    long double firstDiffering_ = 0.0L;
    double largestError_ = 0.0;
    mpfr_t argument_, rounded_, precise_, pair_;
};

#ifdef EB_SANITIZED_BUILD
constexpr long PolarArguments = 1'000'000;
#else
constexpr long PolarArguments = 10'000'000;
#endif

TEST(ExtendedLog, EqualsTheCorrectlyRoundedLogarithmOnPolarMethodArguments) {
    // s = u^2 + v^2 with u, v = 2U - 1 and U a multiple of 2^-32, exactly as the normal
    // deviates draw it: every s is a multiple of 2^-62 in (0, 1).
    std::mt19937 engine(20261216);
    Comparison comparison(97);
    while (comparison.Compared() < PolarArguments) {
        const long double u = 2.0L * (static_cast<double>(engine()) / 4294967296.0) - 1.0L;
        const long double v = 2.0L * (static_cast<double>(engine()) / 4294967296.0) - 1.0L;
        const long double s = u * u + v * v;
        if (s < 1.0L && s != 0.0L) {
            comparison.Check(s);
        }
    }
    comparison.ExpectAllEqual();
}

TEST(ExtendedLog, EqualsTheCorrectlyRoundedLogarithmAtTheEdges) {
    Comparison comparison(1);
    // Just below 1, where ln(s) is about s - 1 and only relative precision helps.
    for (int k = 1; k <= 20000; ++k) {
        comparison.Check(1.0L - k * 0x1p-64L);
        comparison.Check(1.0L - k * 0x1p-62L);
        comparison.Check(1.0L - k * 0x1p-40L);
        comparison.Check(1.0L + k * 0x1p-63L);
    }
    // The smallest arguments the polar method can draw: k * 2^-62.
    for (int k = 1; k <= 20000; ++k) {
        comparison.Check(k * 0x1p-62L);
    }
    // Every power of two, normal and denormal.
    for (int e = -16445; e <= 16383; ++e) {
        comparison.Check(std::ldexp(1.0L, e));
    }
    // The edges of the reduction cells and of the split at sqrt(2), a few ulps either side.
    for (int cell = 181; cell <= 363; ++cell) {
        for (int e : {-62, -1, 0, 5}) {
            const long double edge = std::ldexp(cell / 256.0L, e);
            for (int ulps = -3; ulps <= 3; ++ulps) {
                comparison.Check(edge + ulps * std::ldexp(0x1p-63L, e));
            }
        }
    }
    const long double sqrt2Below = ExtendedFromParts(0xB504F333F9DE6484ULL, 0);
    for (int ulps = -3; ulps <= 3; ++ulps) {
        comparison.Check(sqrt2Below + ulps * 0x1p-63L);
    }
    comparison.Check(std::numeric_limits<long double>::max());
    comparison.ExpectAllEqual();
}

TEST(ExtendedLog, SpecialArguments) {
    EXPECT_EQ(ExtendedLog(1.0L), 0.0L);
    EXPECT_EQ(ExtendedLog(0.0L), -std::numeric_limits<long double>::infinity());
    EXPECT_TRUE(std::isnan(ExtendedLog(-1.0L)));
    EXPECT_TRUE(std::isnan(ExtendedLog(std::numeric_limits<long double>::quiet_NaN())));
    EXPECT_EQ(ExtendedLog(std::numeric_limits<long double>::infinity()),
              std::numeric_limits<long double>::infinity());
}

}  // namespace
