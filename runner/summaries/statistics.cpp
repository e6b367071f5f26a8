// SPDX-License-Identifier: MIT
#include "statistics.h"

#include <cmath>

// Averages the defined values in two passes, first for the mean and then for the spread around it.
// Empty entries add to neither the sums nor the count.
TMeanAndError MeanAndError(const std::vector<std::optional<double>>& values) {
    TMeanAndError result;
    long double sum = 0.0L;
    for (const std::optional<double>& value : values) {
        if (value) {
            sum += *value;
            ++result.Count;
        }
    }
    if (result.Count == 0) {
        return result;
    }
    const long double mean = sum / static_cast<long double>(result.Count);
    result.Mean = static_cast<double>(mean);
    // A single value has a mean but no spread; n - 1 would be zero below.
    if (result.Count < 2) {
        return result;
    }
    // Sample variance with n - 1, then the standard error sqrt(variance / n).
    long double squares = 0.0L;
    // For 1, empty, 3 the mean is 2, the squares add up to 2, and the error is sqrt(2 / 1 / 2) =
    // 1.
    for (const std::optional<double>& value : values) {
        if (value) {
            const long double deviation = *value - mean;
            squares += deviation * deviation;
        }
    }
    const long double count = static_cast<long double>(result.Count);
    result.StandardError = static_cast<double>(std::sqrt(squares / (count - 1.0L) / count));
    return result;
}

// Every element becomes a defined value, so a NaN is counted and makes the mean NaN.
TMeanAndError MeanAndError(const std::vector<double>& values) {
    return MeanAndError(std::vector<std::optional<double>>(values.begin(), values.end()));
}
