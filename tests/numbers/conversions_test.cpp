// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "checkedarith.h"
#include "generalformat.h"
#include "textconversion.h"

namespace {

// Checks the conversions between box texts and numbers: decimal and hexadecimal integers, reals at
// extended precision, the general number format, its cut to a five-character readout, and the full
// stop added to messages. TextToInteger and TextToReal report a bad text as an empty optional,
// while ReadIntegerText and ReadRealText throw a CommandError that quotes it. The decimal
// separator is passed in as an argument, so the process locale must not affect the result. Most
// tests walk a table of cases, and the last one feeds in random mixtures of awkward pieces.
std::string Show(const std::u32string& text) {
    return "'" + ToUtf8(text) + "'";
}

TEST(TextToInteger, ConvertsDecimalAndHexadecimalForms) {
    // Hexadecimal forms fill 32 bits and are read as two's complement: $80000000 is INT32_MIN and
    // $FFFFFFFF is -1. Leading zeros do not use up the eight digits, so 0x00000000FFFFFFFF is -1
    // as well. Decimal texts must fit the signed range.
    const struct {
        std::u32string text;
        std::int32_t value;
    } cases[] = {
        {U"+20", 20},
        {U" 20", 20},
        {U"   -7", -7},
        {U"0020", 20},
        {U"$14", 20},
        {U"0x14", 20},
        {U"0X1f", 31},
        {U"x1F", 31},
        {U"Xa", 10},
        {U"2147483647", INT32_MAX},
        {U"-2147483648", INT32_MIN},
        {U"$7FFFFFFF", INT32_MAX},
        {U"$80000000", INT32_MIN},
        {U"$FFFFFFFF", -1},
        {U"$000000014", 20},
        {U"0x00000000FFFFFFFF", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextToInteger(c.text), std::optional<std::int32_t>(c.value)) << Show(c.text);
    }
}

// Leading blanks are accepted but trailing ones are not, a sign cannot stand before a hexadecimal
// prefix, and only ASCII digits count. $100000000 needs 33 bits and is refused rather than cut
// down to 0.
TEST(TextToInteger, RejectsEverythingElse) {
    for (const std::u32string text : {U"",
                                      U"   ",
                                      U"2147483648",
                                      U"-2147483649",
                                      U"99999999999999999999",
                                      U"20 ",
                                      U"20.0",
                                      U"1e3",
                                      U"+",
                                      U"-",
                                      U"1 2",
                                      U"$",
                                      U"0x",
                                      U"x",
                                      U"$100000000",
                                      U"$1000000000",
                                      U"-$14",
                                      U"+0x14",
                                      U"$14 ",
                                      U"$1G",
                                      U"0x-1",
                                      U"\u0662\u0660",
                                      U"２０"}) {
        EXPECT_EQ(TextToInteger(text), std::nullopt) << Show(text);
    }
}

// An exponent letter with no digits after it means a power of 0, so 4E and 4e+ are both 4. A lone
// separator reads as 0.
TEST(TextToReal, ConvertsTheDocumentedForms) {
    // Expected values are the compiler's correctly rounded extended literals; for at most
    // 19 digits and a power of ten up to 27 the conversion must match them exactly.
    const struct {
        std::u32string text;
        long double value;
    } cases[] = {
        {U" 0.04 ", 0.04L},
        {U"1e-2", 0.01L},
        {U"4E", 4.0L},
        {U"4e+", 4.0L},
        {U".5", 0.5L},
        {U"5.", 5.0L},
        {U".", 0.0L},
        {U"-.25", -0.25L},
        {U"+3", 3.0L},
        {U"-2.5e+3", -2500.0L},
        {U"0.1", 0.1L},
        {U"1234567890123456789", 1234567890123456789.0L},
        {U"0.000000000000000000000000003", 3e-27L},
        {U"1E0000000000000000007", 1e7L},
        {U"  1E0500  ", 1e500L},
        {U"1E1000", 1e1000L},
        {U"1.1E4932", 1.1e4932L},
    };
    for (const auto& c : cases) {
        const std::optional<long double> value = TextToReal(c.text, U'.');
        ASSERT_TRUE(value.has_value()) << Show(c.text);
        // 10^27 is the largest power of ten that a 64-bit significand holds exactly, as 5^27 is
        // below 2^64 and 5^28 is not. Beyond it the powers themselves are rounded, so large values
        // are compared as a ratio within 4 epsilon.
        if (std::fabs(c.value) < 1e28L) {
            EXPECT_EQ(*value, c.value) << Show(c.text);
        } else {
            EXPECT_NEAR(*value / c.value, 1.0L, 4 * LDBL_EPSILON) << Show(c.text);
        }
    }
}

TEST(TextToReal, KeepsExtendedPrecision) {
    EXPECT_EQ(*TextToReal(U"0.1", U'.'), 1.0L / 10);
    // The inequality shows that the value did not pass through a double on the way.
    EXPECT_NE(*TextToReal(U"0.1", U'.'), static_cast<long double>(0.1));
    // 2^64 - 1 needs 64 significant bits.
    EXPECT_EQ(*TextToReal(U"18446744073709551615", U'.'), 18446744073709551615.0L);
}

// Surrounding blanks are allowed in reals, but a blank inside the number, a tab or a no-break
// space is not. An exponent needs a mantissa before it, so e5 and -e5 fail.
TEST(TextToReal, RejectsMalformedTexts) {
    for (const std::u32string text :
         {U"",      U" ",      U"-",       U"+",    U"e5",    U"-e5", U"1 000",
          U"0.0.4", U"1,5",    U"1.5x",    U"1e5e", U"1e++5", U"--1", U"1E5 0",
          U"1\t",   U"\u0661", U"1\u00A0", U"0x10", U"inf",   U"nan"}) {
        EXPECT_EQ(TextToReal(text, U'.'), std::nullopt) << Show(text);
    }
}

TEST(TextToReal, ExponentDigitsStopAtFiveHundred) {
    // 1E1000: 1, 10, 100, 1000 are all taken. 1E5000: 500 is reached with a 0 left over.
    EXPECT_TRUE(TextToReal(U"1E1000", U'.').has_value());
    // Digits are taken while the exponent is below 500. 499 can therefore take one more, which
    // makes 4999 the largest power, while 500 must be the end of the digits.
    EXPECT_TRUE(TextToReal(U"1E499", U'.').has_value());
    EXPECT_TRUE(TextToReal(U"1E500", U'.').has_value());
    EXPECT_EQ(TextToReal(U"1E5000", U'.'), std::nullopt);
    EXPECT_EQ(TextToReal(U"1E-5000", U'.'), std::nullopt);
    // A leftover digit makes the text malformed, so even a zero mantissa gives no value.
    EXPECT_EQ(TextToReal(U"0E5000", U'.'), std::nullopt);
}

TEST(TextToReal, HandlesTheEndsOfTheExtendedRange) {
    // LDBL_MAX is about 1.19E4932, so anything larger yields no value instead of infinity.
    EXPECT_EQ(TextToReal(U"1.2E4932", U'.'), std::nullopt);
    EXPECT_EQ(TextToReal(U"1E4999", U'.'), std::nullopt);
    EXPECT_EQ(TextToReal(U"-1E4999", U'.'), std::nullopt);

    // 1E-4940 lies below LDBL_MIN, about 3.4E-4932, where fewer significant bits remain; hence the
    // wider tolerance of 1e-9.
    const long double denormal = *TextToReal(U"1E-4940", U'.');
    EXPECT_GT(denormal, 0.0L);
    EXPECT_LT(denormal, LDBL_MIN);
    EXPECT_NEAR(denormal / 1e-4940L, 1.0L, 1e-9L);
    // Below the smallest denormal the result is 0, not a failed conversion.
    EXPECT_EQ(*TextToReal(U"1E-4999", U'.'), 0.0L);

    // A zero mantissa is zero whatever the power, keeping its sign.
    for (const std::u32string text : {U"0E4999", U"-0E4999", U"-0.000e-4999", U"-0"}) {
        const std::optional<long double> zero = TextToReal(text, U'.');
        ASSERT_TRUE(zero.has_value()) << Show(text);
        EXPECT_EQ(*zero, 0.0L) << Show(text);
        // 0.0 and -0.0 compare equal, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(*zero), text[0] == U'-') << Show(text);
    }

    // A divisor beyond the extended range (10^9030 here) must not turn the value into 0.
    std::u32string wide(1, U'1');
    // The digits form 10^4931, still within range, with 4031 of them after the point. Together
    // with E-4999 the divisor is 10^(4031 + 4999) = 10^9030, while the value is 10^900 x 10^-4999
    // = 10^-4099, which is representable.
    wide.append(900, U'0').append(U".").append(4031, U'0').append(U"E-4999");
    EXPECT_NEAR(*TextToReal(wide, U'.') / 1e-4099L, 1.0L, 1e-12L);
    // Here 6001 decimals and E4999 partly cancel, leaving 10^(4999 - 6001) = 10^-1002, although
    // 10^6001 alone is beyond the extended range.
    const std::u32string tiny = U"0." + std::u32string(6000, U'0') + U"1E4999";
    EXPECT_NEAR(*TextToReal(tiny, U'.') / 1e-1002L, 1.0L, 1e-15L);
}

TEST(TextToReal, UsesTheGivenSeparator) {
    EXPECT_EQ(TextToReal(U"0.04", U','), std::nullopt);
    EXPECT_EQ(TextToReal(U"0,04", U','), std::optional<long double>(0.04L));
    EXPECT_EQ(TextToReal(U"1,5", U'.'), std::nullopt);
    // A u escape takes exactly four hexadecimal digits, so the separator is U+066B and the 5 after
    // it belongs to the number.
    EXPECT_EQ(TextToReal(U"2\u066B5", U'\u066B'), std::optional<long double>(2.5L));
}

TEST(ReadText, ThrowsWithTheWholeTextQuoted) {
    const struct {
        std::u32string text;
        bool integer;
        std::string message;
    } cases[] = {
        {U"300 ", true, "'300 ' is not a valid integer value"},
        {U"abc", true, "'abc' is not a valid integer value"},
        {U"0.04", false, "'0.04' is not a valid floating point value"},
        {U" 1 000 ", false, "' 1 000 ' is not a valid floating point value"},
        {U"\u00E9\u20AC\U0001F600", false,
         "'\u00E9\u20AC\U0001F600' is not a valid floating point value"},
    };
    for (const auto& c : cases) {
        try {
            if (c.integer) {
                ReadIntegerText(c.text);
            } else {
                // The separator is a comma here, which is what makes 0.04 malformed.
                ReadRealText(c.text, U',');
            }
            // Reached only when nothing was thrown. ADD_FAILURE records that and lets the
            // remaining cases run.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const CommandError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
    EXPECT_EQ(ReadIntegerText(U"$14"), 20);
    EXPECT_EQ(ReadRealText(U"0,04", U','), 0.04L);
}

// The general text keeps at most 15 significant digits, so -3.000000000000004 becomes -3, and a
// negative zero loses its sign. FitReadout then pads with blanks or cuts to five characters
// without rounding: -0.266666666666667 shows as -0.26 and 0.00015 as 0.000.
TEST(FormatGeneral, WritesTheReadoutTable) {
    const struct {
        long double value;
        std::u32string general;
        std::u32string box;
    } cases[] = {
        {0.04L, U"0.04", U"0.04 "},
        {0.0425L, U"0.0425", U"0.042"},
        {1.0L / 3, U"0.333333333333333", U"0.333"},
        {-4.0L / 15, U"-0.266666666666667", U"-0.26"},
        {1.0L, U"1", U"1    "},
        {0.0L, U"0", U"0    "},
        {-0.0L, U"0", U"0    "},
        {-3.000000000000004L, U"-3", U"-3   "},
        {0.00015L, U"0.00015", U"0.000"},
        {0.00001L, U"1E-5", U"1E-5 "},
        {-0.000015L, U"-1.5E-5", U"-1.5E"},
        {123456.0L, U"123456", U"12345"},
        {0.99999L, U"0.99999", U"0.999"},
    };
    for (const auto& c : cases) {
        const std::u32string general = FormatGeneral(c.value, U'.');
        EXPECT_EQ(general, c.general) << Show(c.general);
        EXPECT_EQ(FitReadout(general), c.box) << Show(c.general);
    }
}

// Plain notation runs from 0.0001 up to 15 integer digits. The form is chosen after rounding:
// 9999999999999999 has 16 digits, rounds up to 10^16 and is written as 1E16.
TEST(FormatGeneral, SwitchesFormAtTheExponentLimits) {
    const struct {
        long double value;
        std::u32string general;
    } cases[] = {
        {0.001L, U"0.001"},
        {0.0001L, U"0.0001"},
        {0.00009L, U"9E-5"},
        {999999999999999.0L, U"999999999999999"},
        {1e15L, U"1E15"},
        {9999999999999999.0L, U"1E16"},
        {100.0L, U"100"},
        {-1e20L, U"-1E20"},
        {123456789012345678.0L, U"1.23456789012346E17"},
        {1.5e-300L, U"1.5E-300"},
        {LDBL_MAX, U"1.18973149535723E4932"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatGeneral(c.value, U'.'), c.general) << Show(c.general);
    }
}

// 1000000000000005 lies exactly between two 15-digit values, and rounding ties to even would give
// 1E15. 1000000000000004.875 is just under that tie and must be rounded once: going through 16
// digits first would turn it into the tie and push it up.
TEST(FormatGeneral, RoundsExactTiesAwayFromZero) {
    const struct {
        long double value;
        std::u32string general;
    } cases[] = {
        {1000000000000005.0L, U"1.00000000000001E15"},
        {-1000000000000005.0L, U"-1.00000000000001E15"},
        {1000000000000004.875L, U"1E15"},
        {1234567890123.125L, U"1234567890123.13"},
        {0.5L, U"0.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatGeneral(c.value, U'.'), c.general) << Show(c.general);
    }
}

TEST(FormatGeneral, UsesTheGivenSeparator) {
    // The separator takes one of the five places, so the last 5 of 0,0425 is cut.
    EXPECT_EQ(FitReadout(FormatGeneral(0.0425L, U',')), U"0,042");
    EXPECT_EQ(FormatGeneral(-0.000015L, U','), U"-1,5E-5");
    EXPECT_EQ(FormatGeneral(12.5L, U','), U"12,5");
}

// The process locale must not leak into the format. ps_AF's decimal point is U+066B,
// two bytes in UTF-8. The suite's registration compiles that locale and names it in
// EB_MULTIBYTE_POINT_LOCALE; run bare, the test uses it when the system has it.
TEST(FormatGeneral, IgnoresAProcessLocaleWithAMultiByteDecimalPoint) {
    const char* required = std::getenv("EB_MULTIBYTE_POINT_LOCALE");
    const char* name = required != nullptr ? required : "ps_AF.UTF-8";
    // setlocale may reuse the buffer behind the pointer it returns, so the name is copied before
    // the next call.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, name) == nullptr) {
        // A locale named by the environment has to exist, so its absence fails the test. The
        // fallback name may be missing, which only skips it.
        ASSERT_EQ(required, nullptr) << "locale " << name << " is not available";
        GTEST_SKIP() << "locale " << name << " is not installed";
    }
    // If the locale used a plain point, the comparisons below would prove nothing about the locale
    // leaking in.
    ASSERT_STRNE(std::localeconv()->decimal_point, ".");
    const std::u32string point = U"\u066B";
    const struct {
        long double value;
        std::u32string general;
    } cases[] = {
        {123456.0L, U"123456"},
        {0.0425L, U"0" + point + U"0425"},
        {-0.000015L, U"-1" + point + U"5E-5"},
        {1000000000000005.0L, U"1" + point + U"00000000000001E15"},
        {1.0L / 3, U"0" + point + U"333333333333333"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatGeneral(c.value, point[0]), c.general) << Show(c.general);
    }
    EXPECT_EQ(FitReadout(FormatGeneral(123456.0L, point[0])), U"12345");
    // The locale is shared by the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, saved.c_str());
}

// A stop is added when the last character's code is above that of the full stop, 46. The slash is
// 47 and gets one; the dash, 45, and the quote, 39, do not. In UTF-8 an accented letter ends in a
// byte above 127, which must not be taken as negative.
TEST(WithFullStop, AppendsAfterCharactersAboveTheFullStop) {
    const struct {
        std::string message;
        std::string shown;
    } cases[] = {
        {"'abc' is not a valid integer value", "'abc' is not a valid integer value."},
        {"Floating point overflow", "Floating point overflow."},
        {"ends with a quote '", "ends with a quote '"},
        {"ends with a dash -", "ends with a dash -"},
        {"ends with a stop.", "ends with a stop."},
        {"ends with a slash /", "ends with a slash /."},
        {"ends with a digit 0", "ends with a digit 0."},
        {"caf\u00E9", "caf\u00E9."},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithFullStop(c.message), c.shown);
    }
}

// Hostile texts must neither throw nor produce anything but a finite value or nullopt.
TEST(Conversions, SurviveHostileTexts) {
    // The pieces include values that valid UTF-32 cannot hold, a lone surrogate and one beyond
    // U+10FFFF, and a run of 5000 nines that exceeds the extended range. The NUL is built with a
    // count because a string made from a literal would end before it.
    const std::u32string pieces[] = {U"0",
                                     U"9",
                                     U"1",
                                     U"5",
                                     U".",
                                     U",",
                                     U"e",
                                     U"E",
                                     U"+",
                                     U"-",
                                     U" ",
                                     U"$",
                                     U"x",
                                     U"0x",
                                     U"F",
                                     U"E4999",
                                     U"e-4999",
                                     U"E500",
                                     U"\u00E4",
                                     U"\U0001F600",
                                     U"\u0660",
                                     U"\t",
                                     std::u32string(1, U'\0'),
                                     std::u32string(1, static_cast<char32_t>(0xD800)),
                                     std::u32string(1, static_cast<char32_t>(0x7FFFFFFF)),
                                     std::u32string(5000, U'9'),
                                     std::u32string(5000, U'0')};
    // A constant seed starts the engine in the same state on each run, so a failing text can be
    // produced again.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(0, 8);
    for (int round = 0; round < 3000; ++round) {
        std::u32string text;
        for (int n = length(random); n > 0; --n) {
            text += pieces[pick(random)];
        }
        // As separators, e and the blank clash with the exponent letter and the padding; the
        // conversion must still end in a finite value or nullopt.
        for (char32_t separator : {U'.', U',', U'e', U' '}) {
            std::optional<long double> value;
            EXPECT_NO_THROW(value = TextToReal(text, separator));
            // An overflow has to come out as nullopt, never as infinity or NaN.
            EXPECT_TRUE(!value || std::isfinite(*value)) << Show(text);
        }
        EXPECT_NO_THROW(TextToInteger(text));
        EXPECT_NO_THROW(ToUtf8(text));
    }
    const std::u32string nines(100000, U'9');
    EXPECT_EQ(TextToReal(nines, U'.'), std::nullopt);
    EXPECT_EQ(TextToInteger(nines), std::nullopt);
    // The digits are accumulated one by one, so a run beyond the extended range
    // overflows and does not convert even where a fraction would bring it back.
    EXPECT_EQ(TextToReal(U"0." + nines, U'.'), std::nullopt);
}

}  // namespace
