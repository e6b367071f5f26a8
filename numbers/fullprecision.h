// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// The shortest text that reads back as the same number, "." as separator, for files
// and the clipboard.
std::string ShortestText(double value);
std::string ShortestText(long double value);

// The same text with "." replaced by the given separator, UTF-8, for the read-outs'
// tooltips and copied results.
std::string ShortestText(long double value, char32_t decimalSeparator);
