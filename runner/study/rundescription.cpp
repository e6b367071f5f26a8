// SPDX-License-Identifier: MIT
#include "rundescription.h"

#include <charconv>
#include <map>
#include <sstream>

namespace {

// Splits each line at its first space, so a value may itself contain spaces. A line without a
// space gets an empty value, and a repeated key keeps its last one.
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

// Takes the texts as given, not the converted values: "0.10" and "0.1" count as different when two
// descriptions are compared.
TStudyManifest ParameterManifest(const TRunParameters& options) {
    TStudyManifest manifest;
    for (int k = 0; k < ParameterCount; ++k) {
        manifest.emplace_back(ParameterOptions[k].Option, options.Texts[k]);
    }
    return manifest;
}

std::string RunDescription(const TStudyManifest& manifest, std::uint32_t seed,
                           long long realizations) {
    // The version is a line like the others, so a journal written by another version does not
    // match.
    std::string description = std::string("version ") + EB_VERSION + '\n';
    for (const auto& [option, text] : manifest) {
        // An empty text still leaves its key and a space, which Lines reads back as an empty
        // value.
        description += option + ' ' + text + '\n';
    }
    description += "--seed " + std::to_string(seed) + '\n';
    description += "--realizations " + std::to_string(realizations) + '\n';
    return description;
}

std::string RunDescription(const TRunParameters& options, std::uint32_t seed,
                           long long realizations) {
    return RunDescription(ParameterManifest(options), seed, realizations);
}

std::optional<std::string> DescribedValue(const std::string& description, const std::string& key) {
    std::map<std::string, std::string> lines = Lines(description);
    const auto line = lines.find(key);
    return line == lines.end() ? std::nullopt : std::optional<std::string>(line->second);
}

std::optional<std::uint32_t> DescribedSeed(const std::string& description) {
    const std::string text = DescribedValue(description, "--seed").value_or("");
    std::uint32_t seed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
    // The whole text must be one number that fits 32 bits: a missing seed, "12x" and 4294967296
    // all give nothing.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return seed;
}

// Compares by key, so the order of the lines does not matter. The first difference reported is the
// first in the map's sorted key order, not in the order the options were written.
std::optional<std::string> DescriptionMismatch(const std::string& journal, const std::string& now,
                                               bool compareSeed) {
    std::map<std::string, std::string> before = Lines(journal);
    for (const auto& [key, value] : Lines(now)) {
        // Without a seed of its own, the run can go on with the journal's, so a difference here is
        // no conflict.
        if (key == "--seed" && !compareSeed) {
            continue;
        }
        const auto old = before.find(key);
        if (old == before.end()) {
            return "the journal names no " + key;
        }
        if (old->second != value) {
            // An option left out has an empty text: say so rather than quote nothing.
            const std::string before =
                old->second.empty() ? "without " + key : "with " + key + " '" + old->second + "'";
            // With "--h0 5" in the journal and "--h0 6" now, the message reads: the journal was
            // written with --h0 '5', not '6'.
            const std::string now = value.empty() ? "without it" : "'" + value + "'";
            return "the journal was written " + before + ", not " + now;
        }
    }
    return std::nullopt;
}
