// SPDX-License-Identifier: MIT
#include "decimalrange.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

using Wide = __int128;

// Past this the products below could leave 128 bits.
constexpr Wide Bound = static_cast<Wide>(1000000000000000000LL) * 1000000000000000000LL;
// The limit on a point's significant digits. ParseDecimal takes up to 35 digits of an end, since
// it refuses at twice this number.
constexpr int MaxDigits = 18;

// A decimal text as mantissa x 10^exponent.
struct TDecimal {
    Wide Mantissa = 0;
    int Exponent = 0;
};

// Reads sign, digits with at most one point, then an optional exponent. "0.18" becomes mantissa 18
// and exponent -2, and "1.50" becomes 150 and -2.
std::optional<TDecimal> ParseDecimal(const std::string& text) {
    TDecimal value;
    std::size_t k = 0;
    const bool negative = k < text.size() && text[k] == '-';
    k += k < text.size() && (text[k] == '-' || text[k] == '+') ? 1 : 0;
    int digits = 0;
    bool point = false;
    for (; k < text.size(); ++k) {
        const char c = text[k];
        if (c == '.' && !point) {
            point = true;
        } else if (std::isdigit(static_cast<unsigned char>(c)) && digits < 2 * MaxDigits) {
            value.Mantissa = value.Mantissa * 10 + (c - '0');
            // Leading zeros leave the mantissa at 0 and are not counted, so "0.0018" uses two
            // digits.
            digits += value.Mantissa != 0 ? 1 : 0;
            value.Exponent -= point ? 1 : 0;
        } else {
            break;
        }
    }
    if (k < text.size() && (text[k] == 'e' || text[k] == 'E')) {
        char* end = nullptr;
        const long exponent = std::strtol(text.c_str() + k + 1, &end, 10);
        // The whole rest of the text must be the exponent. The range keeps the scaling loops short
        // and the int sum far from overflow.
        if (end != text.c_str() + text.size() || exponent < -40 || exponent > 40) {
            return std::nullopt;
        }
        value.Exponent += static_cast<int>(exponent);
        k = text.size();
    }
    // Text left over, such as the "/3" of "1/3", refuses the whole end.
    if (k != text.size() || digits >= 2 * MaxDigits) {
        return std::nullopt;
    }
    value.Mantissa = negative ? -value.Mantissa : value.Mantissa;
    return value;
}

// Euclid's algorithm. Only the first argument can be negative here; the result is positive, so
// dividing by it leaves the sign in the numerator. For 18 and 9 it gives 9.
Wide Gcd(Wide a, Wide b) {
    a = a < 0 ? -a : a;
    while (b != 0) {
        a %= b;
        std::swap(a, b);
    }
    return a;
}

// numerator / denominator x 10^exponent as a decimal text, when it terminates within the
// digits allowed.
std::optional<std::string> DecimalText(Wide numerator, Wide denominator, int exponent) {
    // Zero must leave here: the loop that strips trailing zeros would never end on it.
    if (numerator == 0) {
        return "0";
    }
    const Wide common = Gcd(numerator, denominator);
    numerator /= common;
    denominator /= common;
    int twos = 0, fives = 0;
    for (; denominator % 2 == 0; denominator /= 2) {
        ++twos;
    }
    for (; denominator % 5 == 0; denominator /= 5) {
        ++fives;
    }
    if (denominator != 1) {
        return std::nullopt;  // a 3, 7, ... in the denominator: no terminating decimal
    }
    // numerator / (2^twos 5^fives) = numerator 2^(k - twos) 5^(k - fives) / 10^k
    const int k = std::max(twos, fives);
    // Since k is the larger count, only one of the two factors is ever used. For 1/8, twos is 3
    // and fives 0, so the numerator is multiplied by 5 three times: 125 with exponent -3, or
    // 0.125.
    for (int factor = 0; factor < 2 * k - twos - fives; ++factor) {
        // Checked before each step: a numerator within Bound, 10^36, still fits 128 bits after a
        // multiplication by 5.
        if (numerator > Bound || numerator < -Bound) {
            return std::nullopt;
        }
        numerator *= factor < k - twos ? 2 : 5;
    }
    exponent -= k;
    // Trailing zeros move into the exponent, so they do not count against MaxDigits.
    for (; numerator % 10 == 0; numerator /= 10) {
        ++exponent;
    }
    const bool negative = numerator < 0;
    std::string digits;
    for (Wide rest = negative ? -numerator : numerator; rest != 0 || digits.empty(); rest /= 10) {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(rest % 10)));
    }
    if (static_cast<int>(digits.size()) > MaxDigits) {
        return std::nullopt;
    }
    if (exponent >= 0) {
        digits += numerator == 0 ? "" : std::string(static_cast<std::size_t>(exponent), '0');
    } else {
        const auto decimals = static_cast<std::size_t>(-exponent);
        // Pads so that a digit stands before the point: "2" with two decimals becomes "002", then
        // "0.02".
        digits.insert(0, decimals >= digits.size() ? decimals - digits.size() + 1 : 0, '0');
        digits.insert(digits.size() - decimals, 1, '.');
    }
    return (negative ? "-" : "") + digits;
}

}  // namespace

std::optional<std::vector<std::string>> DecimalRangeTexts(const std::string& start,
                                                          const std::string& stop,
                                                          long long count) {
    std::optional<TDecimal> first = ParseDecimal(start);
    std::optional<TDecimal> last = ParseDecimal(stop);
    // At least two points are needed, since the count less one is divided by below.
    if (!first || !last || count < 2) {
        return std::nullopt;
    }
    // Both ends go to the smaller exponent so that their mantissas can be subtracted: "1" and
    // "0.25" become 100 and 25 at exponent -2.
    const int exponent = std::min(first->Exponent, last->Exponent);
    for (TDecimal* end : {&*first, &*last}) {
        for (; end->Exponent > exponent; --end->Exponent) {
            if (end->Mantissa > Bound || end->Mantissa < -Bound) {
                return std::nullopt;
            }
            end->Mantissa *= 10;
        }
    }
    const Wide intervals = count - 1;
    const Wide width = last->Mantissa - first->Mantissa;
    // Keeps both products below within Bound, so their sum stays within twice that.
    const Wide limit = Bound / intervals;
    if (first->Mantissa > limit || first->Mantissa < -limit || width > limit || width < -limit) {
        return std::nullopt;
    }
    std::vector<std::string> texts;
    for (Wide i = 0; i <= intervals; ++i) {
        // Multiplying by the intervals first keeps the point a whole fraction. For "0:0.18:10" the
        // width is 18 over 9 intervals, so point 1 is 18/9 at exponent -2, which is "0.02".
        const auto text = DecimalText(first->Mantissa * intervals + i * width, intervals, exponent);
        if (!text) {
            // One point that cannot be written drops the whole list, so exact and rounded points
            // never mix.
            return std::nullopt;
        }
        texts.push_back(*text);
    }
    return texts;
}
