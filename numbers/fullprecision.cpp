// SPDX-License-Identifier: MIT
#include "fullprecision.h"

#include <charconv>

#include "textconversion.h"

namespace {

// Formats numbers through std::to_chars, whose output ignores the locale, and swaps the point for
// another separator where one is given.
template <typename Real>
std::string Shortest(Real value) {
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating null, so the end pointer sets the length.
    return std::string(buffer, result.ptr);
}

}  // namespace

std::string ShortestText(double value) {
    return Shortest(value);
}

std::string ShortestText(long double value) {
    return Shortest(value);
}

std::string ShortestText(long double value, char32_t decimalSeparator) {
    const std::string text = Shortest(value);
    std::string result;
    // The separator may take several UTF-8 bytes, so the text is rebuilt, not overwritten in
    // place; 1.5 with a comma gives 1,5.
    const std::string separator = ToUtf8(std::u32string(1, decimalSeparator));
    for (char c : text) {
        if (c == '.') {
            result += separator;
        } else {
            result += c;
        }
    }
    return result;
}
