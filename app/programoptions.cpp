// SPDX-License-Identifier: MIT
#include "programoptions.h"

#include <charconv>

#include "realizationseed.h"

namespace {

// Turns the command line into one TProgramOptions value that says what to do next.
// ParseProgramOptions walks the arguments once, from left to right, and returns early on help,
// version or a refusal. Seed texts pass through ParseSeed, and a refusal carries its reason in
// Problem. SeedSequence later turns an accepted seed into one seed per call.
std::optional<std::uint32_t> ParseSeed(const std::string& text) {
    std::uint32_t seed = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, seed);
    if (text.empty() || error != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return seed;
}

TProgramOptions Refused(std::string problem) {
    TProgramOptions options;
    options.Action = TProgramOptions::TAction::Refuse;
    options.Problem = std::move(problem);
    return options;
}

}  // namespace

std::function<std::uint32_t()> SeedSequence(std::uint32_t first) {
    // The lambda owns its counter, hence mutable: each call uses the current click and then
    // advances it, starting from 0. A copy of the returned function counts on its own from where
    // the original stood.
    return [first, click = std::uint64_t{0}]() mutable { return RealizationSeed(first, click++); };
}

TProgramOptions ParseProgramOptions(const std::vector<std::string>& arguments) {
    TProgramOptions options;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string& argument = arguments[k];
        // Help and version end the parsing at once, so later arguments are not checked, while a
        // bad option before them has already been refused.
        if (argument == "--help" || argument == "-h") {
            options.Action = TProgramOptions::TAction::PrintHelp;
            return options;
        }
        if (argument == "--version" || argument == "-v") {
            options.Action = TProgramOptions::TAction::PrintVersion;
            return options;
        }
        std::optional<std::string> seedText;
        if (argument == "--seed") {
            if (k + 1 == arguments.size()) {
                return Refused("option '--seed' needs a value");
            }
            // The next argument is the value whatever it looks like: "--seed --help" tries
            // "--help" as a seed and is refused.
            seedText = arguments[++k];
        } else if (argument.rfind("--seed=", 0) == 0) {
            // 7 is the length of "--seed=". With nothing after it the text is empty, which
            // ParseSeed rejects.
            seedText = argument.substr(7);
        } else if (argument.rfind("--", 0) == 0) {
            return Refused("unknown option '" + argument + "'");
        }
        // Arguments that are no seed option fall through here unrecorded. A repeated --seed
        // overwrites the earlier one.
        if (seedText) {
            options.Seed = ParseSeed(*seedText);
            if (!options.Seed) {
                return Refused("'" + *seedText + "' is not a seed: use 0 to 4294967295");
            }
        }
    }
    return options;
}

std::string HelpText(const std::string& program) {
    return "Usage: " + program +
           " [OPTION]...\n"
           "Simulate the exchange-bias effect with a two-dimensional random-field Ising\n"
           "model in a window: type the parameters, prepare the lattice, sweep the field\n"
           "and see the hysteresis loop, the lattice maps and the loop's figures.\n"
           "\n"
           "Options:\n"
           "  --seed=S       seed the first \"Run LEE Constants\" with S (0 to 4294967295)\n"
           "                 and click k with S + k x 2654435769 (modulo 2^32), the seed\n"
           "                 of exchange-bias-run's realization k, instead of the time of\n"
           "                 day, so that a whole session can be repeated\n"
           "  -h, --help     display this help and exit\n"
           "  -v, --version  output version information and exit\n"
           "\n"
           "Options of the window toolkit, such as -platform, are passed on to it.\n";
}

std::string VersionText(const std::string& program, const std::string& version) {
    return program + " " + version + "\n";
}
