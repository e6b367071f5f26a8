// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <vector>

// Mean and standard error of the mean over the realizations in which a value was
// defined. Sums run in realization order at extended precision, so the result does
// not depend on how the realizations were scheduled.
struct TMeanAndError {
    long long Count = 0;
    std::optional<double> Mean;           // none when Count is 0
    std::optional<double> StandardError;  // none when Count is below 2
};

TMeanAndError MeanAndError(const std::vector<std::optional<double>>& values);
TMeanAndError MeanAndError(const std::vector<double>& values);
