// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "runparameters.h"

// What a run's results depend on, as one "key value" line each: the program version,
// every parameter option's text as given (scan lists and ranges included), the seed and
// the number of realizations. A journal starts with it, and a resumed run must match it.
std::string RunDescription(const TRunParameters& options, std::uint32_t seed,
                           long long realizations);

// The seed a description names.
std::optional<std::uint32_t> DescribedSeed(const std::string& description);

// Why a journal's description does not fit this run's, naming the first option that
// differs; nothing when they match. The seed is compared only when it was given.
std::optional<std::string> DescriptionMismatch(const std::string& journal, const std::string& now,
                                               bool compareSeed);
