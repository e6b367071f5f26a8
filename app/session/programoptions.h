// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commandport.h"

// The window program's own command-line options. Arguments with one leading dash are
// left for the window toolkit (-platform, -style, ...).
struct TProgramOptions {
    enum class TAction { OpenWindow, RenderPng, PrintHelp, PrintVersion, Refuse };
    TAction Action = TAction::OpenWindow;
    // The seed of the first "Run LEE Constants"; later clicks take the seeds of the
    // runner's later realizations (SeedSequence).
    std::optional<std::uint32_t> Seed;
    // With --render-png: the picture's file ("-": standard output), and the texts given
    // for the boxes, in the order given.
    std::string RenderPath;
    std::vector<std::pair<TParameter, std::string>> BoxTexts;
    // Why the arguments were refused.
    std::string Problem;
};

// The seeds of a session started with --seed: click k takes RealizationSeed(first, k),
// first + k x 2654435769 modulo 2^32, the seed of the runner's realization k.
std::function<std::uint32_t()> SeedSequence(std::uint32_t first);

TProgramOptions ParseProgramOptions(const std::vector<std::string>& arguments);

std::string HelpText(const std::string& program);
std::string VersionText(const std::string& program, const std::string& version);
