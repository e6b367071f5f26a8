// SPDX-License-Identifier: MIT
#pragma once

// The natural logarithm at extended precision, the same bits on every x86-64 processor.
//
// The library's logl uses the x87 transcendental instructions, whose last bits differ
// between processor makers and generations. This one is built only from additions,
// multiplications and integer operations, which IEEE 754 rounds exactly and every
// processor performs alike, so its result depends on the argument alone.

// Natural logarithm of s. For finite s > 0 the result is the extended value nearest to
// ln(s). A fast path in 128-bit fixed point (error below (|e| + 16) x 2^-112, e the
// binary exponent of s) rounds wherever that bound keeps clear of the midpoint between
// two extended values; elsewhere, and near s = 1, an accurate path in pairs of extended
// values decides. That path's relative error is below 2^-110, so it can round the other
// way only when ln(s) lies within 2^-110 of a midpoint, about one argument in 2^46 (none
// of the tested ones, which include the hard cases just below 1). ln(0) is -inf, ln of a negative
// number or NaN is NaN, ln(inf) is inf.
long double ExtendedLog(long double s);

// ln(s) before the final rounding, as an unevaluated sum hi + lo with |lo| at most half
// an ulp of hi; hi is what ExtendedLog returns. For finite s > 0 only.
struct LogPair {
    long double hi;
    long double lo;
};
LogPair ExtendedLogPair(long double s);
