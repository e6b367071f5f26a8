// SPDX-License-Identifier: MIT
#include "commandline.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <map>

#include "dynamicsflags.h"
#include "protocolflags.h"
#include "scanvalues.h"

namespace {

// Turns the runner's arguments into a TRunnerOptions, or into the text and exit status of a
// program that ends at once. ParseCommandLine declares the options with CLI11, which stores most
// values as plain text; after parsing, that text is checked step by step and the first refusal
// ends the work. The dynamics and the field protocols have their own helpers, called in that order
// because the protocols depend on the dynamics chosen. The parsed CLI11 app is also the source of
// the study manifest, so an option's help group decides whether it counts as part of the study.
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
    "after realization 0 (window.png, drawn by the window program exchange-bias where it is "
    "installed). Parameter values are read as the window reads its "
    "boxes, with \".\" as the decimal separator.\n\n"
    "Scans: each parameter option also takes a list (--dilution 0,0.02,0.04; \".\" is the "
    "decimal separator) or a range START:STOP:COUNT (--sd 0.5:3:6: COUNT values from START to "
    "STOP, both included: decimals of at most 18 digits as typed, so 0:0.18:10 gives 0.12, "
    "other values formed in extended precision; --size and --steps ranges must give whole "
    "numbers; at most 1000000 points). The runner runs every combination of the lists, each "
    "with the same R realizations' seeds: the same random numbers at every point (common "
    "random numbers), so the differences between points are less noisy than their spread; "
    "--independent-points gives every point realizations of its own instead. "
    "With --out, DIR/point-000, point-001, ... hold each point's files (points in the order "
    "of the options, the last one changing fastest), DIR/scan.csv has one row per point: "
    "its folder, the parameter values, the options every point shares (dynamics, start, "
    "edges, loops, seed, realizations, independent points), the mean, standard error and "
    "count of every figure, the figures of the mean loop, and its status (a failed point is "
    "marked, the others are still written), and DIR/summary.json lists the points.\n\n"
    "Study folders: the --out folder belongs to one study and is locked while a run uses it. "
    "Every finished realization is journaled in DIR/journal.bin, which stays as the study's "
    "archive; the files are moved into place together when all are complete. Run again, the "
    "same options print the summary without computing (and write again any file that was "
    "removed or changed since); more realizations extend the study, computing only the new "
    "ones; other options or fewer realizations are refused (--force replaces the old study's "
    "files). A run stopped by Ctrl+C, a time limit or a crash continues with --resume and "
    "writes the same files as a run never stopped.\n\n"
    "MPI: started by mpirun or srun, the ranks share the realizations of the run, each on "
    "its --threads threads (default: the node's cores shared among its ranks); rank 0 alone "
    "writes files, the same bytes as one process.";

const char* const Footer =
    "Exit status: 0 done, 1 a realization failed (its point, number and seed are reported) or "
    "an output could not be written, 2 usage or input error (an input that cannot give a "
    "meaningful study, or the folder is another study's, inside one or in use), 130 stopped by "
    "Ctrl+C or SIGTERM at any phase (with --out, continue with "
    "--resume). No output file is ever left half written. Progress goes to stderr: a line "
    "kept current on a terminal, a line a minute in a log (--quiet: none).\n\n"
    "Example: 64 realizations of a 100 x 100 lattice on every core:\n"
    "  exchange-bias-run --size 100 --realizations 64 --seed 1 --out study\n"
    "A scan of the dilution on 4 ranks (docs/cluster.md):\n"
    "  mpirun -n 4 exchange-bias-run --dilution 0:0.18:10 --realizations 64 --seed 1 --out scan";

// A whole number from `minimum` up to `maximum`, or nothing.
template <typename Integer>
std::optional<Integer> WholeNumber(const std::string& text, Integer minimum, Integer maximum) {
    // from_chars takes no leading spaces and no plus sign, ignores the locale and, for an unsigned
    // type, refuses a minus sign, so "-1" is no seed rather than a wrapped large number.
    Integer value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end must be the end of the text, or "12x" would pass as 12. A number too large for the
    // type, such as 4294967296 for a 32-bit seed, comes back as an error and not as a wrapped
    // value.
    if (error != std::errc() || end != text.data() + text.size() || value < minimum ||
        value > maximum) {
        return std::nullopt;
    }
    return value;
}

// Options that change how a run goes but never its results. Every other option joins the
// study manifest by itself, with its text as given (or its default): a new option that
// shapes results needs nothing more; one that does not goes into this group.
const char* const RunningGroup = "Running (not part of the study)";

// An option's default as text: a parameter's is the window's initial text (its help states
// it rather than CLI11's "=default" form).
std::string DefaultText(const CLI::Option& option) {
    // The parameter options are declared without a captured default, so CLI11 has none to give and
    // the table has to be asked first. The other options fall through to CLI11's own record, which
    // is why those with a default worth recording call capture_default_str.
    for (const TParameterOption& parameter : ParameterOptions) {
        if (option.get_name() == parameter.Option) {
            return parameter.Default;
        }
    }
    return option.get_default_str();
}

// The seed and the realization count are kept apart in the manifest (see TStudyManifest).
TStudyManifest ManifestOf(const CLI::App& app) {
    // Entries follow the order in which the options were added to the app. The app must have been
    // parsed already, since both the results and the counts are read from it.
    TStudyManifest manifest;
    for (const CLI::Option* option : app.get_options()) {
        const std::string name = option->get_name();
        // The group's text is compared, so an option left without RunningGroup joins the manifest,
        // and changing its default then changes the manifest of runs that don't give it.
        if (option->get_group() == RunningGroup || name == "--help" || name == "--version" ||
            name == "--seed" || name == "--realizations") {
            continue;
        }
        std::string text;
        for (const std::string& result : option->results()) {
            // An option holding several results becomes one text with single spaces between them,
            // and the first result gets no space before it.
            text += (text.empty() ? "" : " ") + result;
        }
        // The count, not an empty text, tells whether the option was given, so a value that was
        // given is recorded even where it equals the default.
        manifest.emplace_back(name, option->count() > 0 ? text : DefaultText(*option));
    }
    return manifest;
}

// CLI11 names an unexpected empty argument by nothing at all, and an empty value after
// '=' as a missing one; this says where it stands.
std::optional<std::string> EmptyArgument(int argc, const char* const* argv) {
    for (int k = 1; k < argc; ++k) {
        const std::string word = argv[k];
        // This form is tested before the empty word: "--out=" is not empty itself, and the message
        // names it as "--out", without the equals sign.
        if (word.starts_with("--") && word.ends_with("=")) {
            return word.substr(0, word.size() - 1) + ": the value after '=' is empty: give one.";
        }
        if (word.empty()) {
            // k counts from 1, the first word after the program's name. For --seed "" the text
            // reads: argument 2 is empty (after '--seed'). The word before is quoted only from k =
            // 2, as before argument 1 stands just the program.
            return std::string("argument ") + std::to_string(k) + " is empty" +
                   (k > 1 ? std::string(" (after '") + argv[k - 1] + "')" : std::string()) +
                   ": remove it, or give the option it belongs to a value.";
        }
    }
    return std::nullopt;
}

// CLI11 says "At Most 1 required but received 3" of an option given more than once; this
// names it, and how to give several values.
std::optional<std::string> RepeatedOption(const CLI::App& app, int argc, const char* const* argv) {
    // Counts how often each option's name appears among the raw arguments, whichever way its value
    // is attached.
    std::map<std::string, int> counts;
    for (int k = 1; k < argc; ++k) {
        const std::string word = argv[k];
        // Without an equals sign find gives npos and substr keeps the whole word, so "--sd=1" and
        // "--sd 2" both count under "--sd".
        const std::string name = word.substr(0, word.find('='));
        // The lookup that doesn't throw is needed here, because unknown words are to be passed
        // over. The conditions run from left to right, so only declared options are counted, and
        // the message is formed at the second appearance of a name.
        if (name.starts_with("--") && app.get_option_no_throw(name) != nullptr &&
            ++counts[name] == 2) {
            // Only the parameter options scan lists, so only they get the hint about giving
            // several values at once.
            const bool parameter =
                std::any_of(ParameterOptions.begin(), ParameterOptions.end(),
                            [&](const TParameterOption& option) { return name == option.Option; });
            return name + ": given more than once: give it once" +
                   (parameter ? std::string(" (a list such as 1,2,3 scans several values).")
                              : std::string("."));
        }
    }
    return std::nullopt;
}

// Adds the program's name and the line end, so messages are passed without either. Status 2 is the
// one the footer promises for usage errors.
TCommandLineExit UsageError(const std::string& message) {
    return {2, std::string("exchange-bias-run: ") + message + "\n"};
}

}  // namespace

// Runs in three stages: declare the options, let CLI11 parse, then check and convert what it
// stored. CLI11 keeps references to the bound variables and writes to them while parsing, so they
// must stay alive until app.parse returns. Each check returns at its first failure, so a command
// line with several mistakes reports one at a time.
std::variant<TRunnerOptions, TCommandLineExit> ParseCommandLine(int argc, const char* const* argv) {
    TRunnerOptions options;
    CLI::App app(Description, "exchange-bias-run");
    app.footer(Footer);
    app.set_version_flag("--version", std::string("exchange-bias-run ") + EB_VERSION);
    app.get_formatter()->column_width(34);

    // Each parameter's value as the man page and --help show it, and its default.
    const char* const values[ParameterCount] = {"N", "K", "D", "SD", "H0", "HMIN", "STEPS"};
    // values and ParameterOptions are read with the same index, so both must keep the same order
    // and length. The text goes straight into options.Parameters.Texts[k], where a parameter that
    // isn't given keeps the text it got from DefaultParameters().
    for (int k = 0; k < ParameterCount; ++k) {
        const TParameterOption& parameter = ParameterOptions[k];
        app.add_option(parameter.Option, options.Parameters.Texts[k],
                       std::string(parameter.Description) + ". Default " + parameter.Default +
                           "; a list or START:STOP:COUNT scans it")
            ->type_name(values[k]);
    }
    // Kept as text so that WholeNumber alone decides which spellings and ranges pass, and a
    // refusal can quote what was typed. realizations starts as "1" because it is converted below
    // whether or not it was given.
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
        ->type_name("T")
        ->group(RunningGroup);
    std::string out;
    app.add_option("--out", out,
                   "folder of the study's files (created if missing); locked while the run lasts")
        ->type_name("DIR")
        ->group(RunningGroup);
    app.add_flag("--json", options.Json,
                 "print the summary as JSON instead of a table (a scan: an array of points)")
        ->group(RunningGroup);
    app.add_flag("--resume", options.Resume,
                 "continue the run journaled in the --out folder (same options; the seed is "
                 "taken from the journal when not given)")
        ->group(RunningGroup);
    app.add_flag("--quiet", options.Quiet,
                 "no progress on stderr (otherwise a line kept current on a terminal, or a line "
                 "a minute in a log)")
        ->group(RunningGroup);
    app.add_flag("--force", options.Force,
                 "replace another study in the --out folder: its files (only those this program "
                 "wrote) are removed first")
        ->group(RunningGroup);
    // The flag structs carry their defaults into the Add functions, which may copy them into the
    // help and CLI11's record at that moment. Changing a field after the call would leave both out
    // of date.
    TDynamicsFlags dynamics;
    AddDynamicsFlags(app, dynamics);
    TProtocolFlags protocols;
    AddProtocolFlags(app, protocols);
    // Stays out of RunningGroup because it changes the seeds, and with them the results. With R =
    // 4, realization 1 of point 2 takes the multiple 2 x 4 + 1 = 9, where the default would take
    // 1.
    app.add_flag("--independent-points", options.IndependentPoints,
                 "give every point of a scan realizations of its own: point p's realization r "
                 "takes the seed S + (p x R + r) x 2654435769 (default: the same R seeds at "
                 "every point, common random numbers)");
    std::string maps = "first";
    app.add_option("--maps", maps,
                   "whose maps --out writes: 'first' (realization 0, into maps/; the default) or "
                   "'all' (also every realization r into maps/r-NNNN/)")
        ->type_name("WHICH");
    std::string snapshots;
    app.add_option("--snapshots", snapshots,
                   "with --out, also the spins after the field step nearest each BRANCH:FIELD "
                   "of the list (BRANCH down or up; adiabatic: after the last avalanche at or "
                   "before FIELD; one loop only), as maps/spins-BRANCH-FIELD.png and .npy, "
                   "e.g. down:0,up:-1.2")
        ->type_name("LIST");

    // CLI11 reports help and version by exceptions that derive from ParseError. Their handlers
    // must stand before the general one, or --help would end as a usage error with status 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return TCommandLineExit{0, app.help()};
    } catch (const CLI::CallForVersion& version) {
        return TCommandLineExit{0, std::string(version.what()) + "\n"};
    } catch (const CLI::ParseError& error) {
        // The more telling message wins: a repeated option first, then an empty argument, then
        // CLI11's own words. Both helpers read the raw arguments and the declared options, so they
        // work even though the parse was broken off.
        return UsageError(RepeatedOption(app, argc, argv)
                              .value_or(EmptyArgument(argc, argv).value_or(error.what())));
    }

    // An absent seed must leave options.Seed unset, which stands for the time of day. Converting
    // the empty text would refuse every run without --seed.
    if (app.count("--seed") > 0) {
        options.Seed = WholeNumber<std::uint32_t>(seed, 0, UINT32_MAX);
        if (!options.Seed) {
            return UsageError("--seed: '" + seed + "' is not a valid seed: use 0 to 4294967295.");
        }
    }
    const std::optional<long long> count = WholeNumber<long long>(realizations, 1, 1LL << 40);
    if (!count) {
        return UsageError("--realizations: '" + realizations +
                          "' is not a valid number of realizations: use 1 to 1099511627776 "
                          "(2^40).");
    }
    options.Realizations = *count;
    // Without the option Threads keeps its 0, which means every core. A typed 0 is refused, so
    // that meaning can't be asked for by number.
    if (app.count("--threads") > 0) {
        const std::optional<int> parsed = WholeNumber<int>(threads, 1, 4096);
        if (!parsed) {
            return UsageError("--threads: '" + threads +
                              "' is not a valid number of threads: use 1 to 4096.");
        }
        options.Threads = *parsed;
    }
    if (app.count("--out") > 0) {
        if (out.empty()) {
            return UsageError("--out: the folder name is empty.");
        }
        options.OutputFolder = out;
    }
    // --steps has a real effect in the adiabatic dynamics once --forc or --minor runs on its field
    // grid. It is then passed as not given, which keeps back the notice that it only sets the
    // fields of the mean loop.
    const TDynamicsChoice choice =
        ChooseDynamics(dynamics, app.count("--steps") > 0 && !UsesFieldGrid(app));
    if (choice.Error) {
        return UsageError(*choice.Error);
    }
    options.Dynamics = choice.Options;
    options.Notice = choice.Notice;
    // Built from the parsed app rather than from the converted options, so it holds the texts as
    // typed. It has to exist before the --fields entry is rewritten further down.
    options.Manifest = ManifestOf(app);
    const TProtocolChoice protocolChoice = ChooseProtocols(app, protocols, choice.Options.Dynamics);
    if (protocolChoice.Error) {
        return UsageError(*protocolChoice.Error);
    }
    options.Protocols = protocolChoice.Options;
    options.FieldsFile = protocolChoice.FieldsFile;
    // The manifest holds just the file's name so far. Adding a digest of the contents makes an
    // edited field file count as another study even under the same name.
    for (auto& [option, text] : options.Manifest) {
        if (option == "--fields" && options.FieldsFile) {
            text = FieldsManifestText(*options.FieldsFile);
        }
    }
    if (options.Resume && !options.OutputFolder) {
        return UsageError("--resume: give the --out folder of the run to continue.");
    }
    if (options.Force && !options.OutputFolder) {
        return UsageError("--force: it replaces the study in an --out folder; give the folder.");
    }
    // With a single point p is 0, so p x R + r is just r and the seeds would equal the default
    // ones. The option is refused there instead of doing nothing.
    if (options.IndependentPoints && std::none_of(options.Parameters.Texts.begin(),
                                                  options.Parameters.Texts.end(), IsScanText)) {
        return UsageError(
            "--independent-points: only the points of a scan can have realizations of their "
            "own; give an option a list or range, or drop --independent-points.");
    }
    if (maps != "first" && maps != "all") {
        return UsageError("--maps: '" + maps + "' is not 'first' or 'all'.");
    }
    // Only 'all' asks for an output folder. 'first' is also the default, so demanding a folder for
    // it would refuse every run without --out.
    options.MapsOfEvery = maps == "all";
    if ((options.MapsOfEvery || app.count("--snapshots") > 0) && !options.OutputFolder) {
        // When both options lack the folder, the message names --maps.
        return UsageError(std::string(options.MapsOfEvery ? "--maps" : "--snapshots") +
                          ": maps are written with --out only; give the folder.");
    }
    if (app.count("--snapshots") > 0) {
        // The text is parsed only when the option was given, so the list otherwise stays empty.
        // The typed text is kept beside the parsed requests.
        const auto requests = ParseSnapshotRequests(snapshots);
        if (!requests) {
            return UsageError("--snapshots: '" + snapshots +
                              "' is not a list of BRANCH:FIELD (down:0,up:-1.2), each once.");
        }
        options.Snapshots = *requests;
        options.SnapshotsText = snapshots;
    }
    return options;
}
