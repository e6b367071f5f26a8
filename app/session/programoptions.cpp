// SPDX-License-Identifier: MIT
#include "programoptions.h"

#include <charconv>

#include "realizationseed.h"

namespace {

// The boxes --render-png fills, under the runner's names for them.
constexpr std::pair<const char*, TParameter> BoxOptions[] = {
    {"--size", TParameter::LatticeSize},       {"--enhancement", TParameter::EnhancementConstant},
    {"--dilution", TParameter::DilutionLevel}, {"--sd", TParameter::StandardDeviation},
    {"--h0", TParameter::InitialField},        {"--hmin", TParameter::MinimumField},
    {"--steps", TParameter::FieldSteps},
};

// from_chars takes digits only, with no sign or leading space, and reports 4294967296 as out of
// range. The check of ptr refuses trailing characters, so "12x" is no seed.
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

// Serves both as the test for a known box option and as the lookup of its parameter.
std::optional<TParameter> BoxOption(const std::string& name) {
    for (const auto& [option, parameter] : BoxOptions) {
        if (name == option) {
            return parameter;
        }
    }
    return std::nullopt;
}

// Applies one option that takes a value; an empty text when it holds.
std::string TakeValue(TProgramOptions& options, const std::string& name, std::string value) {
    if (name == "--seed") {
        // On failure Seed is left empty, but the caller then discards these options for a refusal.
        options.Seed = ParseSeed(value);
        return options.Seed ? "" : "'" + value + "' is not a seed: use 0 to 4294967295";
    }
    if (name == "--render-png") {
        if (value.empty()) {
            return "option '--render-png' needs a file name";
        }
        options.Action = TProgramOptions::TAction::RenderPng;
        options.RenderPath = std::move(value);
        return "";
    }
    // The dereference relies on the caller having refused names that BoxOption does not know. A
    // repeated option is kept twice; RenderWindowPng sets the boxes in this order, so the last
    // text wins.
    options.BoxTexts.emplace_back(*BoxOption(name), std::move(value));
    return "";
}

}  // namespace

std::function<std::uint32_t()> SeedSequence(std::uint32_t first) {
    // The counter lives inside the lambda and advances after use, so the first call passes click
    // 0. With first = 1, the help text's formula gives 1, then 2654435770, then 1013904243 after
    // wrapping at 2^32.
    return [first, click = std::uint64_t{0}]() mutable { return RealizationSeed(first, click++); };
}

TProgramOptions ParseProgramOptions(const std::vector<std::string>& arguments) {
    TProgramOptions options;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string& argument = arguments[k];
        // Returns at once, overriding an earlier --render-png and leaving the rest of the
        // arguments unread.
        if (argument == "--help" || argument == "-h") {
            options.Action = TProgramOptions::TAction::PrintHelp;
            return options;
        }
        if (argument == "--version" || argument == "-v") {
            options.Action = TProgramOptions::TAction::PrintVersion;
            return options;
        }
        // Anything without two leading dashes is skipped without complaint, including plain words.
        if (argument.rfind("--", 0) != 0) {
            continue;
        }
        // Only the first "=" divides, so "--render-png=a=b.png" names the file "a=b.png". Without
        // one, find gives npos and substr takes the whole argument as the name.
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        // Names are checked before a value is looked for, so an unknown option at the end is
        // reported as unknown and not as lacking a value.
        if (name != "--seed" && name != "--render-png" && !BoxOption(name)) {
            return Refused("unknown option '" + argument + "'");
        }
        std::string value;
        if (equals != std::string::npos) {
            // May be empty: "--size=" passes an empty text on to its box, while TakeValue refuses
            // an empty seed or file name.
            value = argument.substr(equals + 1);
        } else if (k + 1 < arguments.size()) {
            // The following argument is consumed even when it starts with a dash, so "--hmin -5"
            // gives "-5". The increment keeps the loop from reading it again as an option.
            value = arguments[++k];
        } else {
            return Refused("option '" + name + "' needs a value");
        }
        if (const std::string problem = TakeValue(options, name, std::move(value));
            !problem.empty()) {
            return Refused(problem);
        }
    }
    // This has to wait until the loop is over, because --render-png may come after the parameter
    // options it goes with.
    if (!options.BoxTexts.empty() && options.Action != TProgramOptions::TAction::RenderPng) {
        return Refused("the parameter options go with '--render-png'");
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
           "  --render-png=FILE\n"
           "                 draw the window after \"Run LEE Constants\", \"Run QRF Fields\"\n"
           "                 and \"Run\" into FILE as PNG (- for standard output) without\n"
           "                 showing it and exit: exchange-bias-run's window.png. The boxes\n"
           "                 hold their initial texts or those of --size=N, --enhancement=K,\n"
           "                 --dilution=D, --sd=SD, --h0=H0, --hmin=HMIN and --steps=STEPS,\n"
           "                 read with \".\" as the decimal separator\n"
           "  -h, --help     display this help and exit\n"
           "  -v, --version  output version information and exit\n"
           "\n"
           "Options of the window toolkit, such as -platform, are passed on to it.\n";
}

std::string VersionText(const std::string& program, const std::string& version) {
    return program + " " + version + "\n";
}
