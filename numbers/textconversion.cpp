// SPDX-License-Identifier: MIT
#include "textconversion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "checkedarith.h"
#include "powersoften.h"

namespace {

// Turns the characters of a text into a real or a 32-bit integer, and UTF-32 into UTF-8, which the
// error messages need. The two parsers pass one Scanner by reference through small steps, each
// leaving the position just behind what it consumed, so the steps have to run in the order in
// which the parts stand in the text. A text converts only when nothing is left unread. The
// throwing readers wrap the parsers that return an optional and add the message.
bool IsDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

// Gives 0 to 15, or -1 for any other character, which ScanHexadecimal takes as a failure of the
// whole text.
int HexDigitValue(char32_t c) {
    if (IsDigit(c)) {
        return static_cast<int>(c - U'0');
    }
    if (c >= U'a' && c <= U'f') {
        return static_cast<int>(c - U'a') + 10;
    }
    if (c >= U'A' && c <= U'F') {
        return static_cast<int>(c - U'A') + 10;
    }
    return -1;
}

// mantissa * 10^power for a nonzero integral mantissa. Overflow gives inf. A divisor
// beyond the extended range is applied in parts, the smaller parts first, so that only
// the last division can fall into the denormal range.
long double ScaleByPowerOfTen(long double mantissa, long power) {
    if (power >= 0) {
        // A nonzero integral mantissa is at least 1 in size, so a power above 4932 overflows
        // whatever the mantissa is. The test also keeps the table index in range.
        return power > LargestFinitePowerOfTen
                   ? HUGE_VALL
                   : mantissa * NearestPowerOfTen(static_cast<int>(power));
    }
    long remaining = -power;
    while (remaining > LargestFinitePowerOfTen && mantissa != 0.0L) {
        // With power -5000 the first part is 5000 - 4932 = 68, which leaves exactly 4932 for the
        // last division.
        const long part =
            std::min<long>(remaining - LargestFinitePowerOfTen, LargestFinitePowerOfTen);
        mantissa /= NearestPowerOfTen(static_cast<int>(part));
        remaining -= part;
    }
    return mantissa / NearestPowerOfTen(static_cast<int>(remaining));
}

// A left-to-right scanner over the text; it never reads past the end.
class Scanner {
public:
    explicit Scanner(std::u32string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ >= text_.size(); }
    // The null character returned at the end can also stand in the text itself, so PeekDigit and
    // Take test AtEnd() instead of relying on it.
    char32_t Peek() const { return AtEnd() ? U'\0' : text_[pos_]; }
    bool PeekDigit() const { return !AtEnd() && IsDigit(text_[pos_]); }
    void Advance() { ++pos_; }
    bool Take(char32_t c) {
        if (AtEnd() || text_[pos_] != c) {
            return false;
        }
        ++pos_;
        return true;
    }
    void SkipBlanks() {
        while (Take(U' ')) {
        }
    }
    std::size_t Position() const { return pos_; }

private:
    std::u32string_view text_;
    std::size_t pos_ = 0;
};

// Accumulates the digits under the scanner one by one at extended precision and counts
// them. An intermediate overflow makes the accumulation inf, which the caller rejects.
long double AccumulateDigits(Scanner& scanner, long double value, long& count) {
    while (scanner.PeekDigit()) {
        value = value * 10.0L + static_cast<long double>(scanner.Peek() - U'0');
        scanner.Advance();
        ++count;
    }
    return value;
}

// The exponent digits are taken while the exponent is below 500; a digit left over
// then stays unread and makes the text fail.
long ScanExponent(Scanner& scanner) {
    // "E4999" is read whole, because 499 is still below 500 when the last 9 comes. "E5000" stops
    // at 500 and leaves a 0 unread, which TextToReal then rejects.
    if (!scanner.Take(U'E') && !scanner.Take(U'e')) {
        return 0;
    }
    bool negative = false;
    if (scanner.Take(U'-')) {
        negative = true;
    } else {
        scanner.Take(U'+');
    }
    long exponent = 0;
    while (scanner.PeekDigit() && exponent < 500) {
        exponent = exponent * 10 + static_cast<long>(scanner.Peek() - U'0');
        scanner.Advance();
    }
    return negative ? -exponent : exponent;
}

std::optional<std::int32_t> ScanHexadecimal(Scanner& scanner) {
    std::uint32_t pattern = 0;
    int significant = 0;
    bool any = false;
    for (; !scanner.AtEnd(); scanner.Advance()) {
        const int digit = HexDigitValue(scanner.Peek());
        if (digit < 0) {
            return std::nullopt;
        }
        any = true;
        // Leading zeros do not count towards the eight digits that fill 32 bits: "$000000001F"
        // gives 31, while nine digits from the first nonzero one on fail.
        if (significant > 0 || digit != 0) {
            if (++significant > 8) {
                return std::nullopt;
            }
        }
        pattern = (pattern << 4) | static_cast<std::uint32_t>(digit);
    }
    if (!any) {
        return std::nullopt;
    }
    // The digits are a bit pattern, not a magnitude, so "$FFFFFFFF" gives -1.
    return static_cast<std::int32_t>(pattern);
}

std::optional<std::int32_t> ScanDecimal(Scanner& scanner) {
    bool negative = false;
    if (scanner.Take(U'-')) {
        negative = true;
    } else {
        scanner.Take(U'+');
    }
    if (!scanner.PeekDigit()) {
        return std::nullopt;
    }
    // Saturates just above the range so that long digit runs cannot overflow.
    constexpr std::int64_t Limit = std::int64_t{1} << 31;
    std::int64_t magnitude = 0;
    while (scanner.PeekDigit()) {
        magnitude = std::min(magnitude * 10 + (scanner.Peek() - U'0'), Limit + 1);
        scanner.Advance();
    }
    // The negative side reaches one further: "-2147483648" passes and "2147483648" does not.
    // Anything behind the digits fails, a trailing blank included.
    if (!scanner.AtEnd() || magnitude > (negative ? Limit : Limit - 1)) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace

// The digits on both sides of the separator build one integer, and the length of the fraction is
// taken off the exponent. With "." as separator, "1.5E-5" gives mantissa 15 and power -5 - 1 = -6,
// hence 15 / 10^6. The scaling is thus left to one place, after the whole text has been checked.
std::optional<long double> TextToReal(std::u32string_view text, char32_t decimalSeparator) {
    Scanner scanner(text);
    scanner.SkipBlanks();
    const bool negative = scanner.Take(U'-');
    if (!negative) {
        scanner.Take(U'+');
    }
    const std::size_t numberStart = scanner.Position();
    long integerDigits = 0;
    long fractionDigits = 0;
    long double mantissa = AccumulateDigits(scanner, 0.0L, integerDigits);
    if (scanner.Take(decimalSeparator)) {
        mantissa = AccumulateDigits(scanner, mantissa, fractionDigits);
    }
    // No character consumed since the sign means there is no number. Without this test "", "-" and
    // "E5" would pass as zero.
    if (scanner.Position() == numberStart) {
        return std::nullopt;
    }
    const long exponent = ScanExponent(scanner);
    scanner.SkipBlanks();
    // Blanks may follow the number, but nothing else. An infinite mantissa is refused here because
    // a negative exponent could not bring it back into range.
    if (!scanner.AtEnd() || std::isinf(mantissa)) {
        return std::nullopt;
    }
    // A zero mantissa stays zero whatever the power, which itself may be beyond range.
    long double value = mantissa;
    if (mantissa != 0.0L) {
        value = ScaleByPowerOfTen(mantissa, exponent - fractionDigits);
        if (std::isinf(value)) {
            return std::nullopt;
        }
    }
    return negative ? -value : value;
}

std::optional<std::int32_t> TextToInteger(std::u32string_view text) {
    Scanner scanner(text);
    scanner.SkipBlanks();
    if (scanner.Take(U'$') || scanner.Take(U'x') || scanner.Take(U'X')) {
        return ScanHexadecimal(scanner);
    }
    // The prefix is recognized only when a character follows the 0, so a plain "0" goes on to
    // ScanDecimal. A sign ahead of a hexadecimal prefix is not accepted: ScanDecimal takes the
    // sign and then stops at the prefix.
    if (scanner.Peek() == U'0' && text.size() > scanner.Position() + 1) {
        const char32_t next = text[scanner.Position() + 1];
        if (next == U'x' || next == U'X') {
            scanner.Advance();
            scanner.Advance();
            return ScanHexadecimal(scanner);
        }
    }
    return ScanDecimal(scanner);
}

long double ReadRealText(std::u32string_view text, char32_t decimalSeparator) {
    const std::optional<long double> value = TextToReal(text, decimalSeparator);
    if (!value) {
        throw CommandError("'" + ToUtf8(text) + "' is not a valid floating point value");
    }
    return *value;
}

std::int32_t ReadIntegerText(std::u32string_view text) {
    const std::optional<std::int32_t> value = TextToInteger(text);
    if (!value) {
        throw CommandError("'" + ToUtf8(text) + "' is not a valid integer value");
    }
    return *value;
}

std::string ToUtf8(std::u32string_view text) {
    std::string utf8;
    utf8.reserve(text.size());
    for (char32_t c : text) {
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            c = 0xFFFD;  // not a character: the replacement character stands in
        }
        // The replacement character set above passes through the same branches and comes out as
        // three bytes.
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // The lead byte takes the top four bits and the next two bytes six bits each: U+20AC
            // becomes E2 82 AC.
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (c >> 18));
            utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}
