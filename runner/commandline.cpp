// SPDX-License-Identifier: MIT
#include "commandline.h"

#include <CLI/CLI.hpp>
#include <charconv>

namespace {

// Turns the arguments into either a set of runner options or a finished exit, a status with its
// text. ParseCommandLine registers the options with CLI11, which sorts the arguments into strings
// and flags, and then checks the strings in a fixed order. The first one refused ends the parse
// through UsageError, so a user sees one message at a time. WholeNumber reads the seed, the
// realizations and the threads, while the parameter texts are passed on unread. The two long texts
// here frame the option list that --help prints.
const char* const Description =
    "Runs the exchange-bias simulation without a window: for each realization r = 0 .. R-1 "
    "\"Run LEE Constants\" with the random generator seeded with SEED + r x 2654435769 "
    "(modulo 2^32), \"Run QRF Fields\" and \"Run\" on a fresh N x N lattice, exactly as the "
    "window does. Prints the mean and standard error of every figure of the loop over the "
    "realizations: the window's figures, formed by the window's rules, and below them the "
    "research figures formed from the loop points with the textbook definitions (signed "
    "interpolated coercive fields, bias and coercive field, remanences, loop area, domains; "
    "see the physics guide), and those of the mean loop. With --out also writes "
    "summary.json, loop.csv, mean-loop.csv, whole-lattice maps of realization 0 (maps/*.png, "
    "and the numbers behind them as maps/*.npy) and, for N <= 300, the window as it looks "
    "after realization 0 (window.png). Parameter values are read as the window reads its "
    "boxes, with \".\" as the decimal separator.\n\n"
    "Scans: each parameter option also takes a list (--dilution 0,0.02,0.04) or a range "
    "START:STOP:COUNT (--sd 0.5:3:6: COUNT values from START to STOP, both included, formed "
    "in extended precision; --size and --steps ranges must give whole numbers). The runner "
    "runs every combination of the lists, each with the same R realizations' seeds: the "
    "same random numbers at every point (common random numbers), so the differences between "
    "points are less noisy than their spread; --independent-points gives every point "
    "realizations of its own instead. With --out, DIR/point-000, point-001, ... hold "
    "each point's files (points in the order of the options, the last one changing fastest) "
    "and DIR/scan.csv has one row per point: its folder, the parameter values, then the mean, "
    "standard error and count of every figure, and the figures of the mean loop.\n\n"
    "Resuming: with --out every finished realization is journaled in DIR/journal.bin as it "
    "completes; a run stopped by Ctrl+C, a time limit or a crash continues with the same "
    "command and --resume, and writes the same files as a run never stopped. The journal is "
    "removed when the files are complete. Without --resume a folder with a journal is "
    "refused.\n\n"
    "MPI: started by mpirun or srun, the ranks share the realizations of the run, each on "
    "its --threads threads (default: the node's cores shared among its ranks); rank 0 alone "
    "writes files, the same bytes as one process.";

// Printed after the options. The status 2 named here is the one UsageError returns, so the two
// have to change together.
const char* const Footer =
    "Exit status: 0 done, 1 a realization failed (its number and seed are reported), 2 usage "
    "or input error, 130 stopped by Ctrl+C (with --out, continue with --resume). No output file "
    "is ever left half written.\n\n"
    "Example: 64 realizations of a 100 x 100 lattice on every core:\n"
    "  exchange-bias-run --size 100 --realizations 64 --seed 1 --out study\n"
    "A scan of the dilution on 4 ranks (docs/cluster.md):\n"
    "  mpirun -n 4 exchange-bias-run --dilution 0:0.18:10 --realizations 64 --seed 1 --out scan";

// A whole number from `minimum` up to `maximum`, or nothing.
template <typename Integer>
std::optional<Integer> WholeNumber(const std::string& text, Integer minimum, Integer maximum) {
    // The type matters as well as the bounds: a number too large for Integer is already refused by
    // from_chars, before the comparison with maximum.
    Integer value{};
    // from_chars does not depend on the locale and skips no leading blanks, so " 5" and "+5" are
    // refused. It reports the first character it did not use in `end`.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Reading must reach the end of the text: "12x" gives the value 12 but stops at the x, so it
    // is refused. An empty text fails through the error code.
    if (error != std::errc() || end != text.data() + text.size() || value < minimum ||
        value > maximum) {
        return std::nullopt;
    }
    return value;
}

// Wraps a message as the exit for bad usage, with the program's name in front and a newline
// behind.
TCommandLineExit UsageError(const std::string& message) {
    return {2, std::string("exchange-bias-run: ") + message + "\n"};
}

}  // namespace

// Works in three stages: register the options, parse, then check. CLI11 keeps references to the
// variables bound below, so they must stay alive until app.parse has returned.
std::variant<TRunnerOptions, TCommandLineExit> ParseCommandLine(int argc, const char* const* argv) {
    TRunnerOptions options;
    CLI::App app(Description, "exchange-bias-run");
    app.footer(Footer);
    app.set_version_flag("--version", std::string("exchange-bias-run ") + EB_VERSION);
    app.get_formatter()->column_width(34);

    // Each parameter's value as the man page and --help show it, and its default.
    const char* const values[ParameterCount] = {"N", "K", "D", "SD", "H0", "HMIN", "STEPS"};
    // The names in `values` are matched to ParameterOptions by index, so both must keep the same
    // order.
    for (int k = 0; k < ParameterCount; ++k) {
        const TParameterOption& parameter = ParameterOptions[k];
        // The text goes into Texts[k] as typed. Lists and ranges such as 0:0.18:10 are neither
        // expanded nor checked in this function.
        app.add_option(parameter.Option, options.Parameters.Texts[k],
                       std::string(parameter.Description) + ". Default " + parameter.Default +
                           "; a list or START:STOP:COUNT scans it")
            ->type_name(values[k]);
    }
    // Bound as strings, not numbers, so that WholeNumber decides what is valid and the messages
    // below can quote the text. An empty seed or thread count means it was not given; realizations
    // starts at "1", so it passes through the same check with or without the option.
    std::string seed, realizations = "1", threads;
    app.add_option("--seed", seed,
                   "seed S of realization 0 (0..4294967295); default: the time of day in "
                   "milliseconds, as the window; always reported")
        ->type_name("S");
    app.add_option("--realizations", realizations, "number of realizations R. Default 1")
        ->type_name("R");
    app.add_option("--threads", threads,
                   "realizations run at once by this process (default: every core; under MPI the "
                   "node's cores shared among its ranks)")
        ->type_name("T");
    std::string out;
    app.add_option("--out", out, "folder for the output files (created if missing)")
        ->type_name("DIR");
    app.add_flag("--json", options.Json,
                 "print the summary as JSON instead of a table (a scan: an array of points)");
    app.add_flag("--resume", options.Resume,
                 "continue the run journaled in the --out folder (same options; the seed is "
                 "taken from the journal when not given)");
    app.add_flag("--independent-points", options.IndependentPoints,
                 "give every point of a scan realizations of its own: point p's realization r "
                 "takes the seed S + (p x R + r) x 2654435769 (default: the same R seeds at "
                 "every point, common random numbers)");
    // The default is a real value, so the check below needs no separate case for a missing option.
    std::string maps = "first";
    app.add_option("--maps", maps,
                   "whose maps --out writes: 'first' (realization 0, into maps/; the default) or "
                   "'all' (also every realization r into maps/r-NNNN/)")
        ->type_name("WHICH");
    std::string snapshots;
    app.add_option("--snapshots", snapshots,
                   "with --out, also the spins after the field step nearest each BRANCH:FIELD "
                   "of the list (BRANCH down or up), as maps/spins-BRANCH-FIELD.png and .npy, "
                   "e.g. down:0,up:-1.2")
        ->type_name("LIST");

    // CLI11 reports help, version and errors alike by throwing. The first two exceptions derive
    // from ParseError, so their handlers must come first; otherwise --help would end with status
    // 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return TCommandLineExit{0, app.help()};
    } catch (const CLI::CallForVersion& version) {
        // For this exception what() is the version text itself, not an error message.
        return TCommandLineExit{0, std::string(version.what()) + "\n"};
    } catch (const CLI::ParseError& error) {
        return UsageError(error.what());
    }

    // Without a seed, options.Seed is left as it was, so later code can tell that none was given.
    if (!seed.empty()) {
        // 4294967295 is the largest seed accepted; 4294967296 no longer fits 32 bits and is
        // refused rather than wrapped to 0.
        options.Seed = WholeNumber<std::uint32_t>(seed, 0, UINT32_MAX);
        if (!options.Seed) {
            return UsageError("--seed: '" + seed + "' is not a valid seed: use 0 to 4294967295.");
        }
    }
    // The upper bound is 2^40, or 1099511627776. "0", "-3" and "1e3" all give nothing here, the
    // last because reading stops at the e.
    const std::optional<long long> count = WholeNumber<long long>(realizations, 1, 1LL << 40);
    if (!count) {
        return UsageError("--realizations: '" + realizations +
                          "' is not a valid number of realizations: use 1 or more.");
    }
    options.Realizations = *count;
    // Without --threads, options.Threads keeps its initial value.
    if (!threads.empty()) {
        const std::optional<int> parsed = WholeNumber<int>(threads, 1, 4096);
        if (!parsed) {
            return UsageError("--threads: '" + threads +
                              "' is not a valid number of threads: use 1 to 4096.");
        }
        options.Threads = *parsed;
    }
    // Asks whether the option was given, not whether the text is empty, so an empty folder name is
    // reported instead of passing for a run without output.
    if (app.count("--out") > 0) {
        if (out.empty()) {
            return UsageError("--out: the folder name is empty.");
        }
        options.OutputFolder = out;
    }
    // Has to follow the --out block, which fills in OutputFolder. The checks on maps and snapshots
    // below depend on it in the same way.
    if (options.Resume && !options.OutputFolder) {
        return UsageError("--resume: give the --out folder of the run to continue.");
    }
    // The words must match exactly, so "All" is refused.
    if (maps != "first" && maps != "all") {
        return UsageError("--maps: '" + maps + "' is not 'first' or 'all'.");
    }
    options.MapsOfEvery = maps == "all";
    // "--maps first" without --out is accepted, since it equals the default and cannot be told
    // from it here. "--maps all" needs the folder, and so does --snapshots with whatever value. If
    // both are given without a folder, the message names --maps.
    if ((options.MapsOfEvery || app.count("--snapshots") > 0) && !options.OutputFolder) {
        return UsageError(std::string(options.MapsOfEvery ? "--maps" : "--snapshots") +
                          ": maps are written with --out only; give the folder.");
    }
    if (app.count("--snapshots") > 0) {
        // An empty optional means that the list could not be read, and it is tested before the
        // value is taken out.
        const auto requests = ParseSnapshotRequests(snapshots);
        if (!requests) {
            return UsageError("--snapshots: '" + snapshots +
                              "' is not a list of BRANCH:FIELD (down:0,up:-1.2), each once.");
        }
        // Both forms are kept: the parsed requests and the text as the user typed it.
        options.Snapshots = *requests;
        options.SnapshotsText = snapshots;
    }
    return options;
}
