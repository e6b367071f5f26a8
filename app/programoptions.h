// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The window program's own command-line options. Arguments with one leading dash are
// left for the window toolkit (-platform, -style, ...).
struct TProgramOptions {
    enum class TAction { OpenWindow, PrintHelp, PrintVersion, Refuse };
    TAction Action = TAction::OpenWindow;
    // The seed of the first "Run LEE Constants"; later clicks take the next seeds.
    std::optional<std::uint32_t> Seed;
    // Why the arguments were refused.
    std::string Problem;
};

// The seeds of a session started with --seed: first, first + 1, ... (modulo 2^32).
std::function<std::uint32_t()> SeedSequence(std::uint32_t first);

TProgramOptions ParseProgramOptions(const std::vector<std::string>& arguments);

std::string HelpText(const std::string& program);
std::string VersionText(const std::string& program, const std::string& version);
