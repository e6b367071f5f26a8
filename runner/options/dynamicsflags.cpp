// SPDX-License-Identifier: MIT
#include "dynamicsflags.h"

#include <CLI/CLI.hpp>
#include <charconv>

namespace {

// An option that takes one of `words`, `value` holding its default: the help shows the
// words as the option's value ("window|relaxed|adiabatic") and the default after the
// description, as the parameter options show theirs.
void AddChoice(CLI::App& app, const std::string& name, std::string& value,
               const std::string& description, const std::vector<std::string>& words) {
    // Joins the words with bars and puts none before the first, so "up" and "aligned" show as
    // "up|aligned".
    std::string shown;
    for (const std::string& word : words) {
        shown += (shown.empty() ? "" : "|") + word;
    }
    // value must already hold the default here: it is copied into the description, and
    // capture_default_str records it for the study manifest. IsMember refuses other words during
    // parsing and compares them exactly, capitals included. Its own description is emptied because
    // the option text already lists the words.
    app.add_option(name, value, description + ". Default " + value)
        ->check(CLI::IsMember(words).description(""))
        ->option_text(shown)
        ->capture_default_str();
}

}  // namespace

// Binds the options to the fields of flags, which must outlive the parse. None of them is put in
// the group of running options, so each one joins the study manifest.
void AddDynamicsFlags(CLI::App& app, TDynamicsFlags& flags) {
    AddChoice(app, "--dynamics", flags.Dynamics,
              "window: the window's Run (one sweep a field step); relaxed: the same steps, each "
              "relaxed until every spin points along its local field; adiabatic: the field "
              "moves to each next instability (one avalanche), --steps only sets the fields "
              "of the mean loop",
              {"window", "relaxed", "adiabatic"});
    AddChoice(app, "--start", flags.Start,
              "up: every spin +1; aligned: every spin +1 relaxed at H0 before the loop (relaxed "
              "and adiabatic only)",
              {"up", "aligned"});
    AddChoice(app, "--edges", flags.Edges,
              "copied: row N and column N repeat row 1 and column 1, as in the window; "
              "periodic: a torus, every site with four neighbours and its own random draws "
              "(relaxed and adiabatic only)",
              {"copied", "periodic"});
    // Taken as text and not limited here; ChooseDynamics converts it and refuses what is no whole
    // number.
    app.add_option("--loops", flags.Loops,
                   "successive loops on the same lattice, each from the spins the previous one "
                   "left (relaxed and adiabatic only). Default 1")
        ->option_text("K")
        ->capture_default_str();
    AddChoice(app, "--avalanches", flags.Avalanches,
              "histogram: avalanche-sizes.csv only; all: also every avalanche in avalanches.csv "
              "(adiabatic only)",
              {"histogram", "all"});
}

// Works on flags that have been through the parser. The words need no check here because AddChoice
// let only the listed ones pass; one it doesn't know would silently become the default choice.
TDynamicsChoice ChooseDynamics(const TDynamicsFlags& flags, bool stepsGiven) {
    TDynamicsChoice choice;
    TDynamicsOptions& options = choice.Options;
    options.Dynamics = flags.Dynamics == "relaxed"     ? TDynamics::Relaxed
                       : flags.Dynamics == "adiabatic" ? TDynamics::Adiabatic
                                                       : TDynamics::Window;
    options.Start = flags.Start == "aligned" ? TStart::Aligned : TStart::Up;
    options.Edges = flags.Edges == "periodic" ? TEdges::Periodic : TEdges::Copied;
    options.KeepAvalanches = flags.Avalanches == "all";
    // The number is written straight into choice.Options. Parsing has to stop at the end of the
    // text, so "2x" is refused and not read as 2. This returns before the checks below, which
    // compare options.Loops.
    const char* end = flags.Loops.data() + flags.Loops.size();
    const auto [stop, error] = std::from_chars(flags.Loops.data(), end, options.Loops);
    if (error != std::errc() || stop != end || options.Loops < 1 || options.Loops > 1000000) {
        choice.Error =
            "--loops: '" + flags.Loops + "' is not a valid number of loops: use 1 or more.";
        return choice;
    }
    // One chain, so at most one message is set. The notice stands in its last branch and therefore
    // never comes together with an error: --steps with --avalanches all under the relaxed dynamics
    // gives the error alone.
    const bool window = options.Dynamics == TDynamics::Window;
    if (window && options.Loops > 1) {
        choice.Error =
            "--loops: the window's dynamics run one loop: its Run sets every spin back "
            "to +1 at the end; use --dynamics relaxed or adiabatic for successive loops.";
    } else if (window && options.Start != TStart::Up) {
        choice.Error =
            "--start aligned: the window's dynamics start from every spin +1; use "
            "--dynamics relaxed or adiabatic.";
    } else if (window && options.Edges != TEdges::Copied) {
        choice.Error =
            "--edges periodic: the window's dynamics use its copied edges; use "
            "--dynamics relaxed or adiabatic.";
    } else if (options.KeepAvalanches && options.Dynamics != TDynamics::Adiabatic) {
        choice.Error =
            "--avalanches all: only the adiabatic dynamics have avalanches; use "
            "--dynamics adiabatic.";
    } else if (stepsGiven && options.Dynamics == TDynamics::Adiabatic) {
        choice.Notice =
            "--steps only sets the fields of the mean loop in the adiabatic dynamics: the "
            "field moves from one instability to the next.";
    }
    return choice;
}
