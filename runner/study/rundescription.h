// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "runparameters.h"

// The options besides the parameters that change what the units compute or keep.
struct TRunChoices {
    bool IndependentPoints = false;
    bool MapsOfEvery = false;
    std::string Snapshots;  // the --snapshots text, empty without
};

// What a run's results depend on, as one "key value" line each: the program version,
// every parameter option's text as given (scan lists and ranges included), the seed,
// the number of realizations, the seeds' choice between points and the maps kept. A
// journal starts with it, and a resumed run must match it.
std::string RunDescription(const TRunParameters& options, std::uint32_t seed,
                           long long realizations, const TRunChoices& choices = {});

// The seed a description names.
std::optional<std::uint32_t> DescribedSeed(const std::string& description);

// Why a journal's description does not fit this run's, naming the first option that
// differs; nothing when they match. The seed is compared only when it was given.
std::optional<std::string> DescriptionMismatch(const std::string& journal, const std::string& now,
                                               bool compareSeed);
