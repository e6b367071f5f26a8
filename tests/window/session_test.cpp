// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programoptions.h"
#include "realizationseed.h"
#include "runnercommandline.h"

// Checks the text that goes into and out of the programs' command lines, without opening a window.
// ParseProgramOptions turns arguments into an action, a seed, a picture path, box texts or the
// reason for a refusal. The remaining tests cover the sequence of seeds taken by successive
// clicks, the quoting of words for a shell and the runner command written from a set of
// parameters. The tests share no state, and most of them walk through a table of inputs and
// expected results.
TEST(ProgramOptions, ReadsSeedHelpAndVersion) {
    using A = TProgramOptions::TAction;
    // The seed must fit 32 bits: 4294967295 is accepted and 4294967296 refused. A request for help
    // wins over a bad seed, and Qt's own -platform option with its value passes through.
    const struct {
        std::vector<std::string> arguments;
        A action;
        std::optional<std::uint32_t> seed;
        std::string problem;
    } cases[] = {
        {{}, A::OpenWindow, std::nullopt, ""},
        {{"--seed", "42"}, A::OpenWindow, 42u, ""},
        {{"--seed=4294967295"}, A::OpenWindow, 4294967295u, ""},
        {{"-platform", "offscreen", "--seed=0"}, A::OpenWindow, 0u, ""},
        {{"--help", "--seed=x"}, A::PrintHelp, std::nullopt, ""},
        {{"-v"}, A::PrintVersion, std::nullopt, ""},
        {{"--seed"}, A::Refuse, std::nullopt, "option '--seed' needs a value"},
        {{"--seed=4294967296"},
         A::Refuse,
         std::nullopt,
         "'4294967296' is not a seed: use 0 to 4294967295"},
        {{"--seed", "-1"}, A::Refuse, std::nullopt, "'-1' is not a seed: use 0 to 4294967295"},
        {{"--seed= 1"}, A::Refuse, std::nullopt, "' 1' is not a seed: use 0 to 4294967295"},
        {{"--sed=1"}, A::Refuse, std::nullopt, "unknown option '--sed=1'"},
    };
    for (const auto& c : cases) {
        const TProgramOptions options = ParseProgramOptions(c.arguments);
        // The message gives the number of arguments and not the first one, because the first row
        // has none.
        EXPECT_EQ(options.Action, c.action) << c.arguments.size();
        EXPECT_EQ(options.Seed, c.seed);
        EXPECT_EQ(options.Problem, c.problem);
    }
}

// --render-png takes the boxes' texts under the runner's option names, each as one word
// or with the next argument, whatever the text holds.
TEST(ProgramOptions, ReadsThePictureFileAndTheBoxTexts) {
    using A = TProgramOptions::TAction;
    using P = TParameter;
    // Texts are expected in the order of the arguments. Only the first "=" separates name and
    // value, so --dilution=a=b gives "a=b". An empty box text is accepted, an empty file name is
    // not.
    const struct {
        std::vector<std::string> arguments;
        A action;
        std::string path;
        std::vector<std::pair<TParameter, std::string>> texts;
        std::string problem;
    } cases[] = {
        {{"--render-png=-"}, A::RenderPng, "-", {}, ""},
        {{"--hmin=-3", "--render-png", "w.png", "--size", " 20", "--dilution=a=b", "--steps="},
         A::RenderPng,
         "w.png",
         {{P::MinimumField, "-3"},
          {P::LatticeSize, " 20"},
          {P::DilutionLevel, "a=b"},
          {P::FieldSteps, ""}},
         ""},
        {{"--render-png=-", "--enhancement=1", "--sd=2", "--h0=3", "--seed=9"},
         A::RenderPng,
         "-",
         {{P::EnhancementConstant, "1"}, {P::StandardDeviation, "2"}, {P::InitialField, "3"}},
         ""},
        {{"--render-png="}, A::Refuse, "", {}, "option '--render-png' needs a file name"},
        {{"--render-png"}, A::Refuse, "", {}, "option '--render-png' needs a value"},
        {{"--size=20"}, A::Refuse, "", {}, "the parameter options go with '--render-png'"},
        {{"--render-png=-", "--sizes=2"}, A::Refuse, "", {}, "unknown option '--sizes=2'"},
    };
    for (const auto& c : cases) {
        const TProgramOptions options = ParseProgramOptions(c.arguments);
        EXPECT_EQ(options.Action, c.action) << c.arguments.front();
        EXPECT_EQ(options.RenderPath, c.path);
        EXPECT_EQ(options.BoxTexts, c.texts);
        EXPECT_EQ(options.Problem, c.problem);
    }
}

// Click k takes the seed of the runner's realization k: S + k x 2654435769 modulo 2^32.
TEST(ProgramOptions, SeedSequenceStepsByTheGoldenRatioStrideAndWraps) {
    // Starts at 2^32 - 2 so that the first step already wraps: 2654435769 - 2 = 2654435767. The
    // next sum, 5308871536, wraps to 1013904240.
    auto seeds = SeedSequence(4294967294u);
    EXPECT_EQ(seeds(), 4294967294u);
    EXPECT_EQ(seeds(), 2654435767u);
    EXPECT_EQ(seeds(), 1013904240u);
    // Continues at 3 because the three calls above have consumed clicks 0 to 2.
    for (std::uint64_t k = 3; k < 100; ++k) {
        EXPECT_EQ(seeds(), RealizationSeed(4294967294u, k));
    }
}

TEST(ShellQuote, QuotesWhatAShellWouldRead) {
    // An empty word becomes '' so that it still counts as an argument. A quote inside a word
    // closes the quoting, adds an escaped quote and opens it again.
    const struct {
        std::string word;
        std::string quoted;
    } cases[] = {
        {"0.04", "0.04"},       {"-3", "-3"},         {"", "''"},
        {" 3", "' 3'"},         {"$HOME", "'$HOME'"}, {"a'b", "'a'\\''b'"},
        {"`x`;rm", "'`x`;rm'"}, {"~", "'~'"},         {"=x", "'=x'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShellQuote(c.word), c.quoted);
    }
}

TEST(RunnerCommandLine, WritesEveryOptionWithPointAndSeed) {
    // The values are given by position, and the dilution uses a comma. The command must show it as
    // 0.04 whatever separator the window uses.
    TRunnerParameters p{U"20", U"10", U"0,04", U"2", U"3", U"-3", U"300", 7};
    EXPECT_EQ(RunnerCommandLine(p, U','),
              "exchange-bias-run --size=20 --enhancement=10 --dilution=0.04 --sd=2 --h0=3 "
              "--hmin=-3 --steps=300 --seed=7");
}
