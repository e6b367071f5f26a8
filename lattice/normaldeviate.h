// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>

#include "extendedlog.h"
#include "uniformgenerator.h"

// Marsaglia's polar method, one deviate per call: the partner deviate built from v is
// dropped. A pair with s = 0 (both numbers exactly 0.5) is rejected like s >= 1, since
// ln(0) / 0 has no value. Evaluated at extended precision with the given logarithm.
template <typename Logarithm>
long double PolarNormalDeviate(TUniformGenerator& generator, long double mean,
                               long double standardDeviation, Logarithm logarithm) {
    long double u = 0.0L;
    long double s = 0.0L;
    do {
        u = 2.0L * generator.NextUniform() - 1.0L;
        const long double v = 2.0L * generator.NextUniform() - 1.0L;
        s = u * u + v * v;
    } while (s >= 1.0L || s == 0.0L);
    return u * std::sqrt(-2.0L * logarithm(s) / s) * standardDeviation + mean;
}

// The program's normal deviate: its logarithm gives the same bits on every processor.
inline long double NormalDeviate(TUniformGenerator& generator, long double mean,
                                 long double standardDeviation) {
    return PolarNormalDeviate(generator, mean, standardDeviation,
                              [](long double s) { return ExtendedLog(s); });
}
