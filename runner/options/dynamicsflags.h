// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "dynamicsoptions.h"

namespace CLI {
class App;
}

// The runner's options of the research dynamics, as given on the command line.
struct TDynamicsFlags {
    std::string Dynamics = "window";
    std::string Start = "up";
    std::string Edges = "copied";
    std::string Loops = "1";
    std::string Avalanches = "histogram";
};

void AddDynamicsFlags(CLI::App& app, TDynamicsFlags& flags);

// The options the flags ask for, or the usage error that refuses them.
struct TDynamicsChoice {
    TDynamicsOptions Options;
    std::optional<std::string> Error;   // one line, for exit status 2
    std::optional<std::string> Notice;  // one line for stderr; the run goes on
};
TDynamicsChoice ChooseDynamics(const TDynamicsFlags& flags, bool stepsGiven);
