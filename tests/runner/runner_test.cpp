// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "commandline.h"
#include "commands.h"
#include "compactrealization.h"
#include "dynamicsrealization.h"
#include "hysteresiscommand.h"
#include "memoryestimate.h"
#include "realization.h"
#include "recordingwindow.h"
#include "runnercommandline.h"
#include "statistics.h"
#include "studysummary.h"

namespace {

// Parses a command line and converts its parameters as the runner does; returns the
// one-line message of the first refusal, or "" when the study may run.
std::string Refusal(std::vector<const char*> arguments) {
    // Takes the place of argv[0], which the parser does not read as an option.
    arguments.insert(arguments.begin(), "exchange-bias-run");
    const auto parsed = ParseCommandLine(static_cast<int>(arguments.size()), arguments.data());
    if (const auto* exit = std::get_if<TCommandLineExit>(&parsed)) {
        // The parser's own refusals begin with the program name and end with a newline. Those
        // caught below are the bare message, so the expected texts in the tests differ in form.
        return exit->Output;
    }
    const TRunnerOptions& options = std::get<TRunnerOptions>(parsed);
    // A copy, because the options are const and the conversion writes the values into the
    // parameters.
    TRunParameters parameters = options.Parameters;
    try {
        // The conversion comes first, so a text that is no number is reported before any question
        // of whether the parameters fit the dynamics or the snapshots.
        ConvertAndCheck(parameters);
        CheckDynamicsFit(parameters, options.Dynamics);
        CheckSnapshotsFit(options.Snapshots, parameters, options.Dynamics);
    } catch (const TInputError& error) {
        return error.Message;
    }
    return "";
}

// A command line and the one line that refuses it.
struct TRefusalCase {
    std::vector<const char*> Arguments;
    std::string Message;
};

// Stops at no failure, so one run shows every message that changed. The first and last argument
// identify the case, and Arguments must therefore not be empty.
void ExpectRefusals(const std::vector<TRefusalCase>& cases) {
    for (const TRefusalCase& c : cases) {
        EXPECT_EQ(Refusal(c.Arguments), c.Message)
            << c.Arguments.front() << ' ' << c.Arguments.back();
    }
}

// The size limit comes from N x N: 46340 squared is 2147395600, which fits a signed 32-bit
// integer, and 46341 squared is 2147488281, which does not. Limits 1E-320 apart spread over
// 2147483647 steps give a step below the smallest positive double, about 4.9E-324, so it becomes
// zero.
TEST(RunnerOptions, RefusesWhatTheWindowWouldRefuseNamingTheOption) {
    ExpectRefusals({
        {{"--size", "abc"}, "--size: 'abc' is not a valid integer value."},
        {{"--size", "0"}, "--size: '0' is not a valid lattice size: use 1 to 46340."},
        {{"--size", "46341"},
         "--size: '46341' is not a valid lattice size: use 1 to 46340, since the commands count "
         "the N x N sites in a 32-bit integer."},
        {{"--steps", "20 "}, "--steps: '20 ' is not a valid integer value."},
        {{"--dilution", "0,04"}, "--dilution: '0,04' is not a valid floating point value."},
        {{"--dilution", "1E400"},
         "--dilution: '1E400' is beyond the range of a double (magnitudes up to about 1.8e308): "
         "give a smaller value."},
        {{"--sd", ""}, "--sd: '' is not a valid floating point value."},
        {{"--enhancement", "ten"}, "--enhancement: 'ten' is not a valid floating point value."},
        {{"--h0", "x"}, "--h0: 'x' is not a valid floating point value."},
        {{"--hmin", "-3.0.0"}, "--hmin: '-3.0.0' is not a valid floating point value."},
        {{"--h0", "-0.5"}, "--h0/--hmin: Floating point division by zero."},
        {{"--hmin", "0.5"}, "--h0/--hmin: Floating point division by zero."},
        {{"--h0", "1E-320", "--hmin", "0", "--steps", "2147483647"},
         "--h0/--hmin/--steps: Field step is zero: use fewer steps or wider field limits."},
        {{"--seed", "-1"},
         "exchange-bias-run: --seed: '-1' is not a valid seed: use 0 to 4294967295.\n"},
        {{"--realizations", "0"},
         "exchange-bias-run: --realizations: '0' is not a valid number of realizations: use 1 to "
         "1099511627776 (2^40).\n"},
        {{"--threads", "two"},
         "exchange-bias-run: --threads: 'two' is not a valid number of threads: use 1 to 4096.\n"},
        {{"--bogus"}, "exchange-bias-run: The following argument was not expected: --bogus\n"},
    });
}

// The window takes these and gives a result, or fails in every realization; the runner
// refuses them before any work, saying what to change.
TEST(RunnerOptions, RefusesWhatCannotGiveAMeaningfulStudy) {
    // Begins with the quote that closes the refused text, so each case puts the option and the
    // text in front of it.
    const std::string beyond =
        "' is beyond the range of a double (magnitudes up to about 1.8e308): give a smaller value.";
    // Ends with the quote that opens the first limit; each case adds the two limits as typed.
    const std::string window =
        "the loop sweeps from H0 down to Hmin and back, so --h0 must be "
        "above --hmin (here '";
    // Limits that are equal are refused like limits in the wrong order. The decimal number offered
    // for a hexadecimal text is its value: $12C is 256 + 32 + 12 = 300 and 0x10 is 16. Where an
    // option is left out, its default takes part: a snapshot field is held against a loop from 3
    // to -3.
    ExpectRefusals({
        {{"--steps", "0"}, "--steps: '0' is not a valid number of field steps: use 1 or more."},
        {{"--steps", "-4"}, "--steps: '-4' is not a valid number of field steps: use 1 or more."},
        {{"--steps", "$12C"},
         "--steps: '$12C' is a hexadecimal number: give it in decimal digits (300)."},
        {{"--size", "0x10"},
         "--size: '0x10' is a hexadecimal number: give it in decimal digits (16)."},
        {{"--enhancement", "1e400"}, "--enhancement: '1e400" + beyond},
        {{"--sd", "-1e400"}, "--sd: '-1e400" + beyond},
        {{"--hmin", "-1E4000"}, "--hmin: '-1E4000" + beyond},
        {{"--h0", "0", "--hmin", "0"},
         "--h0/--hmin: " + window + "0' and '0'): give a wider field range."},
        {{"--h0", "-3", "--hmin", "3"},
         "--h0/--hmin: " + window + "-3' and '3'): give a wider field range."},
        {{"--h0", "-3", "--hmin", "-3"},
         "--h0/--hmin: " + window + "-3' and '-3'): give a wider field range."},
        {{"--out", "f", "--snapshots", "up:1e400"},
         "--snapshots: the field of 'up-1e400' lies outside the loop, which sweeps from 3 to -3: "
         "give fields from --hmin to --h0."},
        {{"--out", "f", "--h0", "2", "--snapshots", "down:2.5"},
         "--snapshots: the field of 'down-2.5' lies outside the loop, which sweeps from 2 to -3: "
         "give fields from --hmin to --h0."},
        {{"--out", "f", "--dynamics", "relaxed", "--loops", "2", "--snapshots", "down:0"},
         "--snapshots: the spins are taken in a single loop: drop --snapshots, or --loops."},
        {{"--threads", ""},
         "exchange-bias-run: --threads: '' is not a valid number of threads: use 1 to 4096.\n"},
        {{"--threads="}, "exchange-bias-run: --threads: the value after '=' is empty: give one.\n"},
        {{"--seed", ""},
         "exchange-bias-run: --seed: '' is not a valid seed: use 0 to 4294967295.\n"},
        {{"--force"},
         "exchange-bias-run: --force: it replaces the study in an --out folder; give the "
         "folder.\n"},
        {{"--independent-points", "--out", "f"},
         "exchange-bias-run: --independent-points: only the points of a scan can have "
         "realizations of their own; give an option a list or range, or drop "
         "--independent-points.\n"},
        {{"--size", "4", "--steps", "3", "--size", "5"},
         "exchange-bias-run: --size: given more than once: give it once (a list such as 1,2,3 "
         "scans several values).\n"},
        {{"--seed", "1", "--seed=2"},
         "exchange-bias-run: --seed: given more than once: give it once.\n"},
    });
    // Where no site reads the enhancement constant, any text will do, as in the window.
    EXPECT_EQ(Refusal({"--dilution", "0", "--enhancement", "1e400", "--dynamics", "relaxed"}), "");
    EXPECT_EQ(Refusal({"--dilution", "0", "--enhancement", "-10", "--dynamics", "relaxed"}), "");
    // The ends of the loop belong to it: fields equal to --h0 and --hmin are accepted.
    EXPECT_EQ(Refusal({"--out", "f", "--snapshots", "down:3,up:-3", "--hmin", "-3"}), "");
}

TEST(RunnerOptions, AcceptsWhatTheWindowAccepts) {
    // No site is enhanced at dilution 0, so the window never reads the enhancement text.
    EXPECT_EQ(Refusal({"--dilution", "0", "--enhancement", "anything"}), "");
    // Leading blanks, a plus sign, a bare decimal point and an exponent are all taken. A trailing
    // blank is not: "20 " is among the refusals above.
    EXPECT_EQ(Refusal({"--size", " +20", "--h0", "3.", "--hmin", "-3e0", "--steps", " 12"}), "");
    // The form with "=" lets a negative value follow its option directly; the seed is the largest
    // one allowed.
    EXPECT_EQ(Refusal({"--size", "300", "--hmin=-2.5", "--seed", "4294967295"}), "");
}

TEST(RunnerOptions, DefaultsAreTheWindowsInitialTexts) {
    const char* arguments[] = {"exchange-bias-run"};
    const auto options = std::get<TRunnerOptions>(ParseCommandLine(1, arguments));
    const std::array<std::string, ParameterCount> expected = {"20", "10", "0.04", "2",
                                                              "3",  "-3", "300"};
    EXPECT_EQ(options.Parameters.Texts, expected);
    // No seed is filled in by the parser, so whoever reads the options can tell a missing seed
    // from a chosen one.
    EXPECT_FALSE(options.Seed.has_value());
    EXPECT_EQ(options.Realizations, 1);
}

// The words a POSIX shell makes of a command line.
std::vector<std::string> ShellWords(const std::string& commandLine) {
    // printf ends each word with a zero byte, which no shell word can contain, so words with
    // blanks or newlines stay whole. The backslash is doubled for C++; the shell's printf sees \0.
    FILE* pipe = popen(("printf '%s\\0' " + commandLine).c_str(), "r");
    std::string out;
    char buffer[256];
    // fread gives 0 at the end of the output, which ends the loop.
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) {
        // Appended by length, because the buffer holds zero bytes and is not terminated.
        out.append(buffer, got);
    }
    pclose(pipe);
    std::vector<std::string> words;
    // Each zero byte closes one word. Two in a row give an empty word, so an argument quoted as ''
    // is kept.
    for (std::size_t start = 0, end; (end = out.find('\0', start)) != std::string::npos;
         start = end + 1) {
        words.push_back(out.substr(start, end - start));
    }
    return words;
}

// The window's "Copy as command line" gives a line that this parser reads back as the
// window's texts, with "." for the window's separator, whatever the texts hold.
TEST(RunnerOptions, ReadsTheWindowsCommandLineBack) {
    // Each text tests one danger: a leading blank, a quote, a decimal comma, a variable and a
    // command substitution that the shell must not expand, a trailing comma, and a value that
    // looks like an option.
    TRunnerParameters window;
    window.Size = U" 20";
    window.Enhancement = U"it's";
    window.Dilution = U"0,04";
    window.Sd = U"$HOME `x`";
    window.H0 = U"3,";
    window.Hmin = U"-3";
    window.Steps = U"--steps";
    window.Seed = 4294967295u;
    const std::string line = RunnerCommandLine(window, U',');
    // rfind with position 0 looks at the start alone, which makes it a test for the prefix.
    ASSERT_EQ(line.rfind("exchange-bias-run ", 0), 0u) << line;

    const std::vector<std::string> words = ShellWords(line);
    // The pointers lead into the strings of words, which must stay alive and unchanged until
    // parsing is done.
    std::vector<const char*> arguments;
    for (const std::string& word : words) {
        arguments.push_back(word.c_str());
    }
    // The first word is the program name, so the list already has the layout of argv.
    const auto parsed = ParseCommandLine(static_cast<int>(arguments.size()), arguments.data());
    ASSERT_TRUE(std::holds_alternative<TRunnerOptions>(parsed)) << line;
    const TRunnerOptions& options = std::get<TRunnerOptions>(parsed);
    // The two decimal commas have become points, "0.04" and "3."; the other texts come back byte
    // for byte.
    const std::array<std::string, ParameterCount> expected = {" 20", "it's", "0.04",   "$HOME `x`",
                                                              "3.",  "-3",   "--steps"};
    EXPECT_EQ(options.Parameters.Texts, expected) << line;
    EXPECT_EQ(options.Seed, 4294967295u);
}

// A realization with seed s is the window's "Run LEE Constants" with clock seed s, then
// "Run QRF Fields" and "Run", from program start.
TEST(Realization, EqualsTheWindowsCommandSequenceFromProgramStart) {
    // The default texts, fractional values with the largest seed, a lattice of a single site with
    // seed 0, and a size that is neither round nor small.
    const struct {
        std::vector<std::string> Texts;  // size, enhancement, dilution, sd, h0, hmin, steps
        std::uint32_t Seed;
    } cases[] = {
        {{"20", "10", "0.04", "2", "3", "-3", "300"}, 1234},
        {{"7", "0.3", "0.5", "1.5", "2.5", "-1.25", "37"}, 4294967295u},
        {{"1", "10", "0.9", "0.5", "1", "-1", "8"}, 0},
        {{"71", "3", "0.2", "0.25", "4", "-5", "60"}, 99},
    };
    for (const auto& c : cases) {
        TRunParameters parameters;
        for (int k = 0; k < ParameterCount; ++k) {
            parameters.Texts[k] = c.Texts[k];
        }
        ConvertAndCheck(parameters);
        // The runner's side of the comparison. Everything from here to the end of the case
        // rebuilds the same run with the window's commands and must agree exactly.
        const TRealizationResult result = RunRealization(parameters, c.Seed, false, nullptr);

        TLatticeState state;  // the window's lattice: 300 x 300, all zero
        // Declared outside the commands because two of them share it: the second goes on drawing
        // where the first stopped.
        TUniformGenerator generator;
        TRecordingWindow window;
        for (int k = 0; k < ParameterCount; ++k) {
            // The window gets the same unconverted texts, so its own conversion is part of what is
            // compared.
            window.SetText(ParameterOptions[k].Parameter, c.Texts[k]);
        }
        // The order matters. This command gets the seed; the next one gets none and depends on the
        // state of the generator, and the last works on the lattice both have filled. Swapping the
        // first two would give other random numbers.
        RunLeeCommand(state, window, generator, c.Seed);
        RunQrfCommand(state, window, generator);
        RunHysteresisCommand(state, window);

        // Pairs each readout of the window with the figure that has to hold the same number.
        const std::pair<TReadout, TFigure> figures[] = {
            {TReadout::ExchangeBiasShift, TFigure::ExchangeBiasShift},
            {TReadout::Coercivity, TFigure::Coercivity},
            {TReadout::VerticalShift, TFigure::VerticalShift},
            {TReadout::OpenEnd, TFigure::OpenEnd},
            {TReadout::UpFractionAtHmin, TFigure::UpFractionAtHmin},
            {TReadout::DownFractionAtHmax, TFigure::DownFractionAtHmax},
            {TReadout::SurfaceRatio, TFigure::SurfaceRatio},
        };
        for (const auto& [box, figure] : figures) {
            const auto written = window.Written.find(box);
            // A readout the command did not write has to match a figure without a value, not a
            // zero. A written one is rounded to double first, the precision in which figures are
            // kept.
            const std::optional<double> expected =
                written == window.Written.end()
                    ? std::nullopt
                    : std::optional<double>(static_cast<double>(written->second));
            EXPECT_EQ(result.Figures[static_cast<int>(figure)], expected) << Name(box);
        }
        // The window records one sequence of points, so the two branches are joined in the order
        // they are swept, down and then up.
        std::vector<TRecordingWindow::TLoopPoint> points;
        for (const auto* branch : {&result.Down, &result.Up}) {
            for (const TLoopSample& sample : *branch) {
                points.push_back({sample.Field, sample.Magnetization});
            }
        }
        // Compared for equality without a tolerance; one field or magnetization that differs in
        // its last bit fails the case.
        EXPECT_EQ(points, window.Points) << c.Texts[0];
        EXPECT_EQ(result.Down.size(), result.Up.size());
    }
}

TEST(Realization, RunsLatticesBeyondTheWindowsCapacity) {
    TRunParameters parameters = DefaultParameters();
    // Index 0 is the size and 6 the number of steps. 301 is one more than the side of the window's
    // 300 x 300 lattice.
    parameters.Texts[0] = "301";
    parameters.Texts[6] = "6";
    ConvertAndCheck(parameters);
    const TRealizationResult result = RunRealization(parameters, 5, true, nullptr);
    ASSERT_TRUE(result.Figures[static_cast<int>(TFigure::SurfaceRatio)].has_value());
    EXPECT_EQ(result.Maps.Map(TMapPanel::HMax).Size, 301);
    EXPECT_EQ(result.Maps.Map(TMapPanel::Lee).Size, 301);
    // Field step 2 with inclusive bounds: 3, 1, -1, -3, -5 down; -3, -1, 1, 3, 5 up.
    ASSERT_EQ(result.Up.size(), 5u);
    // The sweep goes one step past H0 = 3, because a point at 3 is still inside the inclusive
    // bound and another step of 2 follows.
    EXPECT_EQ(result.Up.back().Field, 5.0);
    // The open end is what the last ascending point lacks to full magnetization 1. The difference
    // is taken in long double and rounded once, as the equality requires.
    EXPECT_EQ(result.Figures[static_cast<int>(TFigure::OpenEnd)],
              static_cast<double>(1.0L - result.Up.back().Magnetization));
}

TEST(Statistics, MeanAndStandardErrorOverTheDefinedValues) {
    // The two empty values count neither in the sum nor in the divisor: 10 / 4 = 2.5. With six as
    // the divisor the mean would be 1.67.
    const TMeanAndError four = MeanAndError(
        std::vector<std::optional<double>>{1.0, std::nullopt, 2.0, 3.0, std::nullopt, 4.0});
    EXPECT_EQ(four.Count, 4);
    EXPECT_EQ(four.Mean, 2.5);
    // Sample variance 5/3, standard error sqrt(5/3 / 4).
    ASSERT_TRUE(four.StandardError.has_value());
    // The squared deviations are 2.25, 0.25, 0.25 and 2.25, together 5; divided by 3 and then by 4
    // they give 0.41667, whose root is expected here.
    EXPECT_DOUBLE_EQ(*four.StandardError, 0.6454972243679028);

    const TMeanAndError one = MeanAndError(std::vector<double>{0.25});
    EXPECT_EQ(one.Count, 1);
    EXPECT_EQ(one.Mean, 0.25);
    // The sample variance divides by the count less one, which is zero for a single value, so
    // there is no standard error to give.
    EXPECT_FALSE(one.StandardError.has_value());

    const TMeanAndError none = MeanAndError(std::vector<std::optional<double>>{std::nullopt});
    EXPECT_EQ(none.Count, 0);
    // With no defined value the mean is left empty; a zero could be taken for a measured one.
    EXPECT_FALSE(none.Mean.has_value());

    // Equal values: no spread, whatever their rounding.
    EXPECT_EQ(MeanAndError(std::vector<double>{0.1, 0.1, 0.1}).StandardError, 0.0);
}

TEST(Statistics, MeanLoopAveragesEachStepOverRealizations) {
    // Two hand-made realizations with two descending points and one ascending. The fields agree at
    // each step, and the averages run over the realizations, not along the loop.
    std::vector<TRealizationResult> results(2);
    results[0].Down = {{3, 1}, {0, 0.5}};
    results[0].Up = {{-3, -1}};
    results[1].Down = {{3, 1}, {0, -0.5}};
    results[1].Up = {{-3, 0}};
    // The other realization leaves this figure empty, so the summary has to count one value, not
    // two.
    results[0].Figures[0] = 1.0;
    const TStudySummary summary = Summarize(results);
    // Descending steps come first and ascending ones after them, so entry 1 is the second
    // descending step and entry 2 the ascending one.
    ASSERT_EQ(summary.MeanLoop.size(), 3u);
    EXPECT_FALSE(summary.MeanLoop[1].Ascending);
    EXPECT_EQ(summary.MeanLoop[1].Step, 1);
    EXPECT_EQ(summary.MeanLoop[1].Magnetization.Mean, 0.0);
    // The values 0.5 and -0.5 have the sample variance 0.5; divided by 2 that is 0.25, and its
    // root is 0.5.
    EXPECT_EQ(summary.MeanLoop[1].Magnetization.StandardError, 0.5);
    EXPECT_TRUE(summary.MeanLoop[2].Ascending);
    EXPECT_EQ(summary.MeanLoop[2].Field, -3.0);
    EXPECT_EQ(summary.MeanLoop[2].Magnetization.Mean, -0.5);
    EXPECT_EQ(summary.Figures[0].Count, 1);
}

// The arguments are the threads wanted, the bytes one of them needs and the bytes there are. The
// cases agree with a limit of nine tenths of the memory: eight threads of 11 GiB take 88 of 90 GiB
// and stay.
TEST(MemoryEstimate, FewerThreadsFirstThenRefusal) {
    constexpr std::uint64_t GiB = 1ull << 30;
    EXPECT_EQ(ThreadsThatFit(8, 1 * GiB, 100 * GiB), 8);
    EXPECT_EQ(ThreadsThatFit(8, 10 * GiB, 100 * GiB), 8);
    EXPECT_EQ(ThreadsThatFit(8, 11 * GiB, 100 * GiB), 8);
    // Eight threads would need 96 GiB; seven need 84.
    EXPECT_EQ(ThreadsThatFit(8, 12 * GiB, 100 * GiB), 7);
    EXPECT_EQ(ThreadsThatFit(8, 90 * GiB, 100 * GiB), 1);
    // Zero means that not even one thread fits, as 91 GiB exceeds the 90 that may be used.
    EXPECT_EQ(ThreadsThatFit(8, 91 * GiB, 100 * GiB), 0);
    // The largest lattice needs far more than any workstation has.
    EXPECT_GT(RealizationBytes(MaxRunnerLatticeSize), 100 * GiB);
    // The shift makes 64 MiB, a bound for the default kind of lattice and not an exact figure.
    EXPECT_LT(RealizationBytes(300), 64ull << 20);
}

// A realization's estimate follows the lattice it runs on: 14 bytes a site (9 where its
// event-driven sweep does not fit) and 8 a field step on the compact lattice, 12 a site
// more where it keeps its maps; the window's
// lattice where the compact one cannot be sure of its results.
TEST(MemoryEstimate, FollowsTheLatticeTheRealizationRunsOn) {
    // Compact tells which of the two estimates the case must get. Both the size and the
    // enhancement decide it: size 500 appears once with a value that allows the compact lattice
    // and once with one that does not.
    const struct {
        const char* Size;
        const char* Enhancement;
        bool Compact;
    } cases[] = {
        {"46340", "10", true},
        {"500", "10", true},
        {"500", "1e300", false},  // sums could overflow
        {"1", "10", false},       // reads sites outside the lattice
    };
    for (const auto& c : cases) {
        TRunParameters parameters = DefaultParameters();
        parameters.Texts[0] = c.Size;
        parameters.Texts[1] = c.Enhancement;
        ConvertAndCheck(parameters);
        // One factor is widened before the multiplication, so the product and the sums below are
        // formed in 64 bits. For size 46340 the sites times 14 are about 3.0E10, far beyond 32
        // bits.
        const std::uint64_t sites = static_cast<std::uint64_t>(parameters.Size) * parameters.Size;
        // The default 300 field steps plus 4, at 8 bytes each: 2432 bytes.
        const std::uint64_t steps = (300 + 4) * 8;
        if (!c.Compact) {
            // Where the compact lattice is ruled out, the estimate must equal the one made from
            // the size alone, even though maps are asked for.
            EXPECT_EQ(RealizationBytes(parameters, true), RealizationBytes(parameters.Size))
                << c.Size;
            continue;
        }
        // The event-driven sweep depends on the size, so the test asks the same function instead
        // of fixing a limit. At size 500 and 14 bytes a site, the 250000 sites and the steps come
        // to 3502432 bytes, or 6502432 with maps.
        const std::uint64_t perSite = CompactEventSweepFits(parameters.Size) ? 14 : 9;
        EXPECT_EQ(RealizationBytes(parameters, false), sites * perSite + steps) << c.Size;
        EXPECT_EQ(RealizationBytes(parameters, true), sites * (perSite + 12) + steps) << c.Size;
    }
}

}  // namespace
