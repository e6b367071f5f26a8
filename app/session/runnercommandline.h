// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The box texts and the seed that the headless runner needs to repeat a window
// session's exchange, random-field and Run commands.
struct TRunnerParameters {
    std::u32string Size;         // Edit5
    std::u32string Enhancement;  // Edit3
    std::u32string Dilution;     // Edit1
    std::u32string Sd;           // Edit2
    std::u32string H0;           // Edit4
    std::u32string Hmin;         // Edit10
    std::u32string Steps;        // Edit6
    std::uint32_t Seed = 0;
};

// The word as one shell word: as it is when it holds only characters no shell treats
// specially, otherwise in single quotes (a quote inside becomes '\'').
std::string ShellQuote(std::string_view word);

// "exchange-bias-run --size=... --enhancement=... ... --seed=S": each option with its
// value in one word, so that a value starting with "-" cannot pass for an option; the
// window's decimal separator becomes "." in every text, as the runner reads "." only.
std::string RunnerCommandLine(const TRunnerParameters& parameters, char32_t decimalSeparator);
