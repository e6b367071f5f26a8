// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// The general number format: 15 significant digits, positional form for decimal
// exponents -3..15 and exponent form ("1.5E-5") otherwise.
std::u32string FormatGeneral(long double value, char32_t decimalSeparator);

// A read-out box shows five characters: the text cut to its first five, or padded
// with blanks to five.
std::u32string FitReadout(const std::u32string& text);

// Appends a full stop when the message's last character has a code above that of ".".
std::string WithFullStop(const std::string& message);
