// SPDX-License-Identifier: MIT
#include "runnercommandline.h"

#include "textconversion.h"

namespace {

// Builds a shell command line for the runner from box texts and a seed. Each text passes through
// WithPoint and then ShellQuote before it is joined to its option. The seed is appended last and
// unquoted, being digits only.
bool IsPlainShellCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_-+.,:/@").find(c) != std::string_view::npos;
}

// The text is taken by value, so the caller's copy keeps its own separator.
std::string WithPoint(std::u32string text, char32_t decimalSeparator) {
    for (char32_t& c : text) {
        if (c == decimalSeparator) {
            c = U'.';
        }
    }
    return ToUtf8(text);
}

}  // namespace

std::string ShellQuote(std::string_view word) {
    // An empty word must be quoted, or it would vanish from a command line; it becomes ''.
    bool plain = !word.empty();
    for (char c : word) {
        // Bytes of non-ASCII UTF-8 characters fall outside the plain set, so they force quotes.
        plain = plain && IsPlainShellCharacter(c);
    }
    if (plain) {
        return std::string(word);
    }
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string RunnerCommandLine(const TRunnerParameters& p, char32_t decimalSeparator) {
    const std::pair<const char*, const std::u32string*> options[] = {
        {"--size", &p.Size},
        {"--enhancement", &p.Enhancement},
        {"--dilution", &p.Dilution},
        {"--sd", &p.Sd},
        {"--h0", &p.H0},
        {"--hmin", &p.Hmin},
        {"--steps", &p.Steps}};
    std::string line = "exchange-bias-run";
    for (const auto& [option, text] : options) {
        line += ' ';
        line += option;
        line += '=';
        line += ShellQuote(WithPoint(*text, decimalSeparator));
    }
    return line + " --seed=" + std::to_string(p.Seed);
}
