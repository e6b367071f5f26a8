// SPDX-License-Identifier: MIT
#include "rundescription.h"

#include <charconv>
#include <map>
#include <sstream>

namespace {

std::map<std::string, std::string> Lines(const std::string& description) {
    std::map<std::string, std::string> lines;
    std::istringstream in(description);
    for (std::string line; std::getline(in, line);) {
        const std::size_t space = line.find(' ');
        lines[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
    }
    return lines;
}

}  // namespace

std::string RunDescription(const TRunParameters& options, std::uint32_t seed,
                           long long realizations, const TRunChoices& choices) {
    std::string description = std::string("version ") + EB_VERSION + '\n';
    for (int k = 0; k < ParameterCount; ++k) {
        description += std::string(ParameterOptions[k].Option) + ' ' + options.Texts[k] + '\n';
    }
    description += "--seed " + std::to_string(seed) + '\n';
    description += "--realizations " + std::to_string(realizations) + '\n';
    description += std::string("--independent-points ") +
                   (choices.IndependentPoints ? "yes" : "no") + '\n';
    description += std::string("--maps ") + (choices.MapsOfEvery ? "all" : "first") + '\n';
    description += "--snapshots " + choices.Snapshots + '\n';
    return description;
}

std::optional<std::uint32_t> DescribedSeed(const std::string& description) {
    const std::string text = Lines(description)["--seed"];
    std::uint32_t seed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return seed;
}

std::optional<std::string> DescriptionMismatch(const std::string& journal, const std::string& now,
                                               bool compareSeed) {
    std::map<std::string, std::string> before = Lines(journal);
    for (const auto& [key, value] : Lines(now)) {
        if (key == "--seed" && !compareSeed) {
            continue;
        }
        const auto old = before.find(key);
        if (old == before.end()) {
            return "the journal names no " + key;
        }
        if (old->second != value) {
            return "the journal was written with " + key + " '" + old->second + "', not '" + value +
                   "'";
        }
    }
    return std::nullopt;
}
