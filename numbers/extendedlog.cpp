// SPDX-License-Identifier: MIT
#include "extendedlog.h"

#include "extendedbits.h"

#include <bit>
#include <cstdint>
#include <limits>

namespace {

constexpr __int128 TwoTo64 = static_cast<__int128>(1) << 64;

// A signed 128-bit integer in two words, for constant tables.
struct Fixed112 {
    std::int64_t high;
    std::uint64_t low;
    __int128 Value() const { return static_cast<__int128>(high) * TwoTo64 + low; }
};

#include "extendedlogtables.inc"

// Error-free transformations at extended precision (64-bit significand, round to
// nearest): each returns the rounded result and the exact rounding error.
LogPair TwoSum(long double a, long double b) {
    const long double sum = a + b;
    const long double bVirtual = sum - a;
    const long double aVirtual = sum - bVirtual;
    return {sum, (a - aVirtual) + (b - bVirtual)};
}

// Requires |a| >= |b| (or a = 0).
LogPair FastTwoSum(long double a, long double b) {
    const long double sum = a + b;
    return {sum, b - (sum - a)};
}

// Veltkamp's split: hi holds the upper 32 bits of the significand, lo the rest, so the
// four partial products of two split numbers are exact.
LogPair Split(long double a) {
    constexpr long double Splitter = 4294967297.0L;  // 2^32 + 1
    const long double scaled = a * Splitter;
    const long double hi = scaled - (scaled - a);
    return {hi, a - hi};
}

// Dekker's product: a * b = hi + lo exactly.
LogPair TwoProduct(long double a, long double b) {
    const long double product = a * b;
    const LogPair x = Split(a);
    const LogPair y = Split(b);
    const long double error = ((x.hi * y.hi - product) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo;
    return {product, error};
}

// Sum of two pairs, relative error about 2^-126 of |a| + |b|.
LogPair Add(LogPair a, LogPair b) {
    const LogPair high = TwoSum(a.hi, b.hi);
    const LogPair low = TwoSum(a.lo, b.lo);
    LogPair sum = FastTwoSum(high.hi, high.lo + low.hi);
    return FastTwoSum(sum.hi, sum.lo + low.lo);
}

// Product of two pairs, relative error about 2^-125.
LogPair Multiply(LogPair a, LogPair b) {
    const LogPair product = TwoProduct(a.hi, b.hi);
    return FastTwoSum(product.hi, product.lo + (a.hi * b.lo + a.lo * b.hi));
}

constexpr std::uint64_t Sqrt2Q63 = 0xB504F333F9DE6484ULL;  // floor(sqrt(2) * 2^63)

// A signed integer of up to 127 bits times 2^exponent, as an exact pair.
LogPair IntegerTimesPowerOfTwo(__int128 value, int exponent) {
    const __int128 upper = value >> 32;  // arithmetic shift: floor
    const auto lower = static_cast<std::int64_t>(value - upper * (std::int64_t{1} << 32));
    const long double hi =
        static_cast<long double>(static_cast<std::int64_t>(upper)) * PowerOfTwo(exponent + 32);
    const long double lo = static_cast<long double>(lower) * PowerOfTwo(exponent);
    return FastTwoSum(hi, lo);
}

// ln(1 + rho) for |rho| <= 2^-16: the series to rho^8, whose remainder is below
// 2^-131 |rho|. The terms to rho^3 are formed in pairs, the rest in plain extended
// values (they are below 2^-50 |rho|).
LogPair Log1p(LogPair rho) {
    const LogPair square = Multiply(rho, rho);
    const LogPair cube = Multiply(square, rho);
    const long double r = rho.hi;
    const long double tail =
        r * r * r * r *
        (-0.25L + r * (0.2L + r * (-1.0L / 6.0L + r * (1.0L / 7.0L + r * -0.125L))));
    LogPair sum = Add(Multiply(cube, OneThird), {tail, 0.0L});
    sum = Add(sum, {-square.hi * 0.5L, -square.lo * 0.5L});
    return Add(sum, rho);
}

// s = x * 2^exponent reduced to x * c1 * c2 = 1 + rho by two factors with few bits,
// exactly in integers: ln(s) = exponent ln 2 - ln(c1) - ln(c2) + ln(1 + rho), with
// |rho| <= 2^-16 and rho = RhoTimes2To91 / 2^91. Near x = 1 both factors are 1, so a
// logarithm near 0 keeps its full relative precision.
struct Reduction {
    int exponent;
    int first;   // index into the first tables
    int second;  // index into the second tables
    __int128 rhoTimes2To91;

    bool NearOne() const {
        return exponent == 0 && FirstFactor[first] == 512 && SecondFactor[second] == (1U << 18);
    }
};

Reduction Reduce(long double s) {
    // s = significand / 2^63 * 2^exponent, significand with its top bit set.
    const ExtendedParts parts = PartsOf(s);
    std::uint64_t significand = parts.significand;
    int exponent = static_cast<int>(parts.signAndBiasedExponent & 0x7FFF) - 16383;
    if ((parts.signAndBiasedExponent & 0x7FFF) == 0) {  // denormal: normalize
        exponent = -16382;
        while ((significand >> 63) == 0) {
            significand <<= 1;
            --exponent;
        }
    }

    // x = w / 2^64 in [sqrt(2)/2, sqrt(2)).
    unsigned __int128 w = significand;
    if (significand > Sqrt2Q63) {
        ++exponent;
    } else {
        w <<= 1;
    }

    const int first = static_cast<int>(w >> 56) - FirstTableBegin;
    const unsigned __int128 afterFirst = w * FirstFactor[first];  // (x * c1) * 2^73
    const __int128 rho1 = static_cast<__int128>(afterFirst) - (static_cast<__int128>(1) << 73);
    const int second = static_cast<int>(rho1 >> 57) - SecondTableBegin;
    const __int128 afterSecond = static_cast<__int128>(afterFirst) * SecondFactor[second];
    return {exponent, first, second, afterSecond - (static_cast<__int128>(1) << 91)};
}

// The accurate path: every term in pairs of extended values.
LogPair PairLog(const Reduction& r) {
    LogPair sum = Log1p(IntegerTimesPowerOfTwo(r.rhoTimes2To91, -91));
    sum = Add(sum, SecondMinusLog[r.second]);
    sum = Add(sum, FirstMinusLog[r.first]);
    if (r.exponent != 0) {
        const long double e = static_cast<long double>(r.exponent);
        const LogPair scaledHigh = TwoProduct(e, Ln2.hi);
        sum = Add(sum, {scaledHigh.hi, scaledHigh.lo + e * Ln2.lo});
    }
    return FastTwoSum(sum.hi, sum.lo);
}

// The fast path: ln(s) * 2^112 as a 128-bit integer, good to (|exponent| + 16) units
// (the tables and ln 2 are rounded to a unit, rho^2 / 2 is truncated, the terms from
// rho^3 on are formed in extended values below 2^63 units). It serves only where
// |ln(s)| >= 2^-17, so that 2^112 units carry at least 95 bits; it returns the rounded
// value, or nothing when the error bound reaches the midpoint between two extended
// values and only the accurate path can decide.
bool FixedPointLog(const Reduction& r, long double& result) {
    const __int128 rho = r.rhoTimes2To91;  // |rho| <= 2^75
    const unsigned __int128 magnitude = static_cast<unsigned __int128>(rho < 0 ? -rho : rho);
    const auto upper = static_cast<std::uint64_t>(magnitude >> 64);  // below 2^12
    const auto lower = static_cast<std::uint64_t>(magnitude);
    // rho^2 / 2 * 2^112 = magnitude^2 / 2^71, each part truncated.
    const unsigned __int128 halfSquare = (static_cast<unsigned __int128>(upper * upper) << 57) +
                                         ((static_cast<unsigned __int128>(upper) * lower) >> 6) +
                                         ((static_cast<unsigned __int128>(lower) * lower) >> 71);
    const long double x =
        static_cast<long double>(static_cast<std::int64_t>(rho >> 12)) * 0x1p-79L;  // rho, rounded
    const long double higherTerms =
        x * x * x * (1.0L / 3.0L - x * (0.25L - x * (0.2L - x * (1.0L / 6.0L)))) * 0x1p112L;

    const __int128 sum = static_cast<__int128>(r.exponent) * Ln2Fixed.Value() +
                         FirstMinusLogFixed[r.first].Value() +
                         SecondMinusLogFixed[r.second].Value() + rho * (1 << 21) -
                         static_cast<__int128>(halfSquare) + static_cast<std::int64_t>(higherTerms);

    const unsigned __int128 units = static_cast<unsigned __int128>(sum < 0 ? -sum : sum);
    const auto high = static_cast<std::uint64_t>(units >> 64);
    const int bits = high != 0 ? 128 - std::countl_zero(high)
                               : 64 - std::countl_zero(static_cast<std::uint64_t>(units));
    const int dropped = bits - 64;  // at least 31: |ln(s)| >= 2^-17
    std::uint64_t significand = static_cast<std::uint64_t>(units >> dropped);
    const unsigned __int128 remainder =
        units - (static_cast<unsigned __int128>(significand) << dropped);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (dropped - 1);
    const unsigned __int128 errorBound =
        static_cast<unsigned __int128>(r.exponent < 0 ? -r.exponent : r.exponent) + 16;
    const unsigned __int128 distance = remainder > half ? remainder - half : half - remainder;
    if (distance <= errorBound) {
        return false;
    }
    int topExponent = bits - 1 - 112;
    if (remainder > half && ++significand == 0) {
        significand = std::uint64_t{1} << 63;
        ++topExponent;
    }
    const long double magnitudeValue = ExtendedFromParts(significand, topExponent);
    result = sum < 0 ? -magnitudeValue : magnitudeValue;
    return true;
}

}  // namespace

LogPair ExtendedLogPair(long double s) {
    return PairLog(Reduce(s));
}

long double ExtendedLog(long double s) {
    if (s != s || s < 0.0L) {
        return std::numeric_limits<long double>::quiet_NaN();
    }
    if (s == 0.0L) {
        return -std::numeric_limits<long double>::infinity();
    }
    if (s == std::numeric_limits<long double>::infinity()) {
        return s;
    }
    const Reduction reduction = Reduce(s);
    long double result = 0.0L;
    if (!reduction.NearOne() && FixedPointLog(reduction, result)) {
        return result;
    }
    return PairLog(reduction).hi;
}
