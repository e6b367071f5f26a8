// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "runnercommandline.h"

// How the lattice on screen came about, so that the runner's command line is offered
// only when it repeats it: exactly one exchange command with a known seed, then exactly
// one random-field command, no Run stopped midway, and the box texts still those the
// two commands read.
class TLatticeOrigin {
public:
    // The exchange command ran with this seed and these texts; ok when it completed.
    void ExchangeCommandEnded(bool ok, std::uint32_t seed, const std::u32string& size,
                              const std::u32string& enhancement, const std::u32string& dilution);
    void RandomFieldCommandEnded(bool ok, const std::u32string& sd);
    // A Run that stopped after its first field step leaves the spins as they were.
    void RunEnded(bool complete, bool changedSpins);

    // Empty when the parameters (the texts now in the boxes) repeat the lattice;
    // otherwise why they do not.
    std::string WhyNotRepeatable(const TRunnerParameters& now, char32_t decimalSeparator) const;
    // The seed of the exchange command that made the lattice, when it completed.
    std::optional<std::uint32_t> Seed() const {
        return Exchange ? std::optional<std::uint32_t>(Exchange->Seed) : std::nullopt;
    }

private:
    struct TExchange {
        std::uint32_t Seed;
        std::u32string Size;
        std::u32string Enhancement;
        std::u32string Dilution;
    };
    std::optional<TExchange> Exchange;
    std::optional<std::u32string> Sd;
    int RandomFieldCommands = 0;
    bool RunStoppedMidway = false;
};
