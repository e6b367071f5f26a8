// SPDX-License-Identifier: MIT
#include "generalformat.h"

#include <locale.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

constexpr int SignificantDigits = 15;

// The significant digits d1..dk (no trailing zeros) and the exponent e of
// magnitude = 0.d1..dk x 10^e.
struct DecimalDigits {
    std::string digits;
    int exponent = 0;
};

// The "C" locale, so that printf writes "." whatever locale the process runs in: the
// application object sets the process locale from the environment, and some locales
// have a decimal point of several bytes, which the cuts below would split.
locale_t ClassicLocale() {
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", locale_t{});
    return classic;
}

// printf renders the exact binary value and rounds it in the current rounding mode.
std::string PrintScientific(long double magnitude, int fractionDigits, int roundingMode) {
    const int savedMode = std::fegetround();
    std::fesetround(roundingMode);
    const locale_t savedLocale = uselocale(ClassicLocale());
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*Le", fractionDigits, magnitude);
    uselocale(savedLocale);
    std::fesetround(savedMode);
    return buffer;
}

// A tie at 15 digits is a value whose exact decimal form has 16 significant digits,
// the last of them 5. Rounding toward zero and upward agree only on exact values.
bool IsTieAtSignificantDigits(long double magnitude) {
    const std::string down = PrintScientific(magnitude, SignificantDigits, FE_TOWARDZERO);
    const std::string up = PrintScientific(magnitude, SignificantDigits, FE_UPWARD);
    // "d.ddd...d" with 16 digits: the 16th sits at index 16.
    return down == up && down[SignificantDigits + 1] == '5';
}

// Rounds the positive magnitude to 15 significant digits, ties away from zero.
DecimalDigits RoundToSignificantDigits(long double magnitude) {
    const int mode = IsTieAtSignificantDigits(magnitude) ? FE_UPWARD : FE_TONEAREST;
    const std::string text = PrintScientific(magnitude, SignificantDigits - 1, mode);
    DecimalDigits result;
    result.digits = text.substr(0, 1) + text.substr(2, SignificantDigits - 1);
    result.exponent =
        static_cast<int>(std::strtol(text.c_str() + text.find('e') + 1, nullptr, 10)) + 1;
    while (result.digits.size() > 1 && result.digits.back() == '0') {
        result.digits.pop_back();
    }
    return result;
}

std::u32string Widen(std::string_view ascii) {
    return std::u32string(ascii.begin(), ascii.end());
}

std::u32string PositionalForm(const DecimalDigits& d, char32_t separator) {
    const int k = static_cast<int>(d.digits.size());
    if (d.exponent <= 0) {
        std::u32string text(1, U'0');
        text += separator;
        text.append(-d.exponent, U'0');
        return text + Widen(d.digits);
    }
    if (k <= d.exponent) {
        return Widen(d.digits) + std::u32string(d.exponent - k, U'0');
    }
    return Widen(d.digits.substr(0, d.exponent)) + separator + Widen(d.digits.substr(d.exponent));
}

std::u32string ExponentForm(const DecimalDigits& d, char32_t separator) {
    std::u32string text = Widen(d.digits.substr(0, 1));
    if (d.digits.size() > 1) {
        text += separator;
        text += Widen(d.digits.substr(1));
    }
    return text + U"E" + Widen(std::to_string(d.exponent - 1));
}

}  // namespace

std::u32string FormatGeneral(long double value, char32_t decimalSeparator) {
    if (value == 0.0L) {
        return U"0";
    }
    // The commands never produce these; they are written plainly rather than misread.
    if (std::isnan(value)) {
        return U"NAN";
    }
    if (std::isinf(value)) {
        return value < 0 ? U"-INF" : U"INF";
    }
    const DecimalDigits d = RoundToSignificantDigits(std::fabs(value));
    const std::u32string text = d.exponent >= -3 && d.exponent <= 15
                                    ? PositionalForm(d, decimalSeparator)
                                    : ExponentForm(d, decimalSeparator);
    return value < 0 ? U"-" + text : text;
}

std::u32string FitReadout(const std::u32string& text) {
    constexpr std::size_t Width = 5;
    if (text.size() >= Width) {
        return text.substr(0, Width);
    }
    return text + std::u32string(Width - text.size(), U' ');
}

std::string WithFullStop(const std::string& message) {
    // Every byte of a multi-byte UTF-8 character is above '.', as is its code.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        return message + '.';
    }
    return message;
}
