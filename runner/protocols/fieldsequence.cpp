// SPDX-License-Identifier: MIT
#include "fieldsequence.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "fieldbound.h"
#include "fullprecision.h"
#include "runparameters.h"
#include "textconversion.h"

namespace {

// Turns a text file into the list of applied fields, refusing the whole file at the first bad
// line. ReadFieldSequence strips each line's comment and blanks and passes what is left to
// ReadField, which converts it, rounds it to a double and checks it against the lattice bound. The
// syntax helpers run only after a conversion has failed, to choose the message. Each refusal is a
// TInputError built by FileError, directly or through LineError.
std::string Trimmed(const std::string& text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    const auto begin = std::find_if_not(text.begin(), text.end(), blank);
    const auto end = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    // For a text of blanks alone, begin lies at its end and end at its start, hence the test.
    return begin < end ? std::string(begin, end) : std::string();
}

// ASCII only: the process locale has no say.
std::string Lowercase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// NaN and infinity as C, C++ and Python print them, with or without a sign.
bool NamesNonFinite(const std::string& text) {
    std::string name = Lowercase(text);
    if (!name.empty() && (name[0] == '+' || name[0] == '-')) {
        name.erase(0, 1);
    }
    return name == "nan" || name == "inf" || name == "infinity";
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// An optional sign, digits with at most one ".", an optional exponent: a number, though
// perhaps one beyond the range the runner reads.
bool HasNumberSyntax(const std::string& text) {
    std::size_t k = 0;
    const auto sign = [&] {
        if (k < text.size() && (text[k] == '+' || text[k] == '-')) {
            ++k;
        }
    };
    sign();
    int digits = 0, points = 0;
    for (; k < text.size() && (IsDigit(text[k]) || text[k] == '.'); ++k) {
        ++(text[k] == '.' ? points : digits);
    }
    // "5." and ".5" pass; "." has no digit and "1.2.3" has two points.
    if (digits == 0 || points > 1) {
        return false;
    }
    if (k == text.size()) {
        return true;
    }
    if (text[k] != 'e' && text[k] != 'E') {
        return false;
    }
    ++k;
    sign();
    const std::size_t exponent = k;
    while (k < text.size() && IsDigit(text[k])) {
        ++k;
    }
    // "1e" and "1e+" fail for want of an exponent digit, "1e5x" for what follows it.
    return k > exponent && k == text.size();
}

std::string ThreeDigits(long double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 3);
    // to_chars writes no terminating zero, so the end pointer sets the length.
    return std::string(text, end.ptr);
}

TInputError FileError(const std::filesystem::path& file, const std::string& why) {
    return TInputError{"--fields: '" + file.string() + "' " + why + "."};
}

TInputError LineError(const std::filesystem::path& file, long long line, const std::string& why) {
    return FileError(file, "line " + std::to_string(line) + ": " + why);
}

// The field of one line's text (comment and blanks removed), or why it is refused.
double ReadField(const std::string& text, const std::filesystem::path& file, long long line,
                 long double localFieldBound) {
    const std::optional<long double> value = TextToReal(ToUtf32(text), U'.');
    if (!value) {
        // From here the text is refused whatever the tests say; they only pick the message, from
        // the most specific to the plain one.
        if (NamesNonFinite(text)) {
            throw LineError(file, line, "'" + text + "' is not a finite field");
        }
        if (HasNumberSyntax(text)) {
            throw LineError(file, line,
                            "'" + text + "' is beyond the range of numbers the runner reads");
        }
        const std::string hint =
            text.find(',') != std::string::npos ? " (the decimal separator is '.')" : "";
        throw LineError(file, line, "'" + text + "' is not a number" + hint);
    }
    const double field = static_cast<double>(*value);
    // A value such as 1e400 can fit extended precision and still become infinite as a double.
    if (!std::isfinite(field)) {
        throw LineError(file, line, "'" + text + "' is beyond the range of a double");
    }
    if (!FieldFitsLattice(field, localFieldBound)) {
        throw LineError(file, line,
                        "the field " + ShortestText(field) +
                            " is too large for the lattice: with |E + h| up to " +
                            ThreeDigits(localFieldBound) + " its local field would overflow");
    }
    return field;
}

}  // namespace

std::vector<double> ReadFieldSequence(const std::filesystem::path& file,
                                      long double localFieldBound) {
    std::error_code error;
    // Tested first because on Linux a folder can be opened for reading and fails only at the first
    // read.
    if (std::filesystem::is_directory(file, error)) {
        throw FileError(file, "is a folder, not a file of fields");
    }
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        throw FileError(file, std::string("cannot be read: ") + std::strerror(errno));
    }
    std::vector<double> fields;
    std::string text;
    for (long long line = 1; std::getline(stream, text); ++line) {
        // Trimmed does not take the mark for a blank, so left in place it would spoil a field on
        // the first line.
        if (line == 1 && text.rfind("\xEF\xBB\xBF", 0) == 0) {
            text.erase(0, 3);  // a byte order mark
        }
        // Without a "#", find gives npos and substr keeps the whole line; "1.5 # up" becomes
        // "1.5".
        text = Trimmed(text.substr(0, text.find('#')));
        if (!text.empty()) {
            fields.push_back(ReadField(text, file, line, localFieldBound));
        }
    }
    // The loop ends alike at the end of the file and on a read error; without this test a sequence
    // cut short could pass as whole.
    if (stream.bad()) {
        throw FileError(file, std::string("cannot be read: ") + std::strerror(errno));
    }
    if (fields.empty()) {
        throw FileError(file, "holds no field (only blank lines and comments)");
    }
    return fields;
}
