// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Conversions between the texts of the window's boxes and numbers. Qt-free: texts
// arrive as UTF-32 so that every character, the decimal separator included, is one
// code unit.

// Text to real at extended precision; nullopt when the text does not convert.
std::optional<long double> TextToReal(std::u32string_view text, char32_t decimalSeparator);

// Text to a 32-bit signed integer (decimal, or hexadecimal after "$", "x", "X", "0x"
// or "0X"); nullopt when the text does not convert.
std::optional<std::int32_t> TextToInteger(std::u32string_view text);

// As above, but a text that does not convert throws CommandError with the message
// "'<text>' is not a valid floating point value" / "... integer value".
long double ReadRealText(std::u32string_view text, char32_t decimalSeparator);
std::int32_t ReadIntegerText(std::u32string_view text);

std::string ToUtf8(std::u32string_view text);
