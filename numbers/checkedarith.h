// SPDX-License-Identifier: MIT
#pragma once

#include <cfloat>
#include <cmath>
#include <stdexcept>
#include <string>

// The one error type of the program. A command that fails throws it; the click
// handler shows its message and the command simply stops where it was.
class CommandError : public std::runtime_error {
public:
    explicit CommandError(const std::string& message) : std::runtime_error(message) {}
};

inline constexpr const char* InvalidOperationMessage = "Invalid floating point operation";
inline constexpr const char* DivisionByZeroMessage = "Floating point division by zero";
inline constexpr const char* OverflowMessage = "Floating point overflow";

// Division at extended precision that reports what the hardware would trap on:
// 0 / 0 (or a NaN operand) is an invalid operation, x / 0 a division by zero.
inline long double CheckedDivide(long double dividend, long double divisor) {
    if (std::isnan(dividend) || std::isnan(divisor)) {
        throw CommandError(InvalidOperationMessage);
    }
    if (divisor == 0.0L) {
        throw CommandError(dividend == 0.0L ? InvalidOperationMessage : DivisionByZeroMessage);
    }
    const long double quotient = dividend / divisor;
    if (std::isinf(quotient) && !std::isinf(dividend)) {
        throw CommandError(OverflowMessage);
    }
    return quotient;
}

// Stores an extended value into a double. Values beyond the double range are an
// overflow; values below it round to a denormal or zero, which is no error.
inline double StoreDouble(long double value) {
    // One test of the rounded double catches both a NaN and an overflow; it runs at
    // every site visit, so it stays a single comparison.
    const double stored = static_cast<double>(value);
    if (!std::isfinite(stored)) [[unlikely]] {
        throw CommandError(std::isnan(stored) ? InvalidOperationMessage : OverflowMessage);
    }
    return stored;
}
