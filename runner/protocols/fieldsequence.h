// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <vector>

// A field sequence file: one applied field per line, in the order the fields are
// applied. "#" starts a comment that runs to the end of the line; blank lines and lines
// holding only a comment are skipped; spaces, tabs and a Windows line end around the
// number do not matter. Numbers are read as every runner text is ("." as the decimal
// separator, an optional exponent) at extended precision and rounded once to the
// double that is applied.
//
// The fields, in file order. `localFieldBound` bounds |E + h| on the lattice
// (LocalFieldBound): a field with which a local field could overflow is refused.
// Throws TInputError with one line naming --fields, the file and, for a bad field, its
// line (counted from 1 over every line): a missing or unreadable file, a file without
// any field, a text that is not a number, NaN or infinity, a number beyond the double
// range, or a field too large for the lattice.
std::vector<double> ReadFieldSequence(const std::filesystem::path& file,
                                      long double localFieldBound);
