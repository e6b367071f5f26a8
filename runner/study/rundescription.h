// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runparameters.h"

// The options a study's results depend on, each with its text as given (scan lists and
// ranges included), in the order of the command line's help; the seed and the number of
// realizations are kept apart, as a run may take the one from its journal and raise the
// other.
using TStudyManifest = std::vector<std::pair<std::string, std::string>>;

// The manifest of the seven parameter options alone.
TStudyManifest ParameterManifest(const TRunParameters& options);

// What a run's results depend on, as one "key value" line each: the program version, the
// manifest's options, the seed and the number of realizations. A journal starts with it,
// and a resumed or repeated run must match it.
std::string RunDescription(const TStudyManifest& manifest, std::uint32_t seed,
                           long long realizations);
std::string RunDescription(const TRunParameters& options, std::uint32_t seed,
                           long long realizations);

// The text of a description's line for `key`, if it has one.
std::optional<std::string> DescribedValue(const std::string& description, const std::string& key);

// The seed a description names.
std::optional<std::uint32_t> DescribedSeed(const std::string& description);

// Why a journal's description does not fit this run's, naming the first option that
// differs; nothing when they match. The seed is compared only when it was given.
std::optional<std::string> DescriptionMismatch(const std::string& journal, const std::string& now,
                                               bool compareSeed);
