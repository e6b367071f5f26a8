// SPDX-License-Identifier: MIT
// The runner's side of window.png: finding the window program, the arguments it hands
// over, and running a program without a shell.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "childprocess.h"
#include "programoptions.h"
#include "scanvalues.h"
#include "textconversion.h"
#include "windowpicture.h"

namespace {

class WindowProgramSearch : public ::testing::Test {
protected:
    void SetUp() override {
        Root = std::filesystem::temp_directory_path() /
               ("eb-window-search-" + std::to_string(getpid()));
        for (const char* folder : {"runner", "a", "b", "c", "plain", "folder/exchange-bias"}) {
            std::filesystem::create_directories(Root / folder);
        }
        for (const char* program : {"b/exchange-bias", "c/exchange-bias"}) {
            MakeFile(Root / program, 0755);
        }
        MakeFile(Root / "plain/exchange-bias", 0644);
    }
    void TearDown() override { std::filesystem::remove_all(Root); }

    static void MakeFile(const std::filesystem::path& path, mode_t mode) {
        std::ofstream(path) << "#!/bin/sh\n";
        chmod(path.c_str(), mode);
    }

    std::filesystem::path Root;
};

TEST_F(WindowProgramSearch, LooksBesideTheRunnerFirstThenOnAbsolutePathFolders) {
    const std::string r = Root.string();
    const struct {
        std::string Path;
        std::string Found;  // relative to Root, "" for nothing
    } cases[] = {
        {"", ""},
        {r + "/a", ""},
        {r + "/a:" + r + "/b:" + r + "/c", "b/exchange-bias"},
        {r + "/c:" + r + "/b", "c/exchange-bias"},
        {"::" + r + "/c:", "c/exchange-bias"},
        // Not executable, a folder of that name, relative folders: passed over.
        {r + "/plain:" + r + "/folder:" + r + "/c", "c/exchange-bias"},
        {"b:./b:" + r + "/a", ""},
    };
    for (const auto& c : cases) {
        const auto found = FindWindowProgram(Root / "runner", c.Path);
        EXPECT_EQ(found.value_or(Root).lexically_relative(Root).string(),
                  c.Found.empty() ? "." : c.Found)
            << c.Path;
    }
    MakeFile(Root / "runner/exchange-bias", 0755);
    EXPECT_EQ(FindWindowProgram(Root / "runner", r + "/b"), Root / "runner/exchange-bias");
    // The runner's own folder counts only when it is known as an absolute one.
    const std::filesystem::path started = std::filesystem::current_path();
    std::filesystem::current_path(Root);
    EXPECT_EQ(FindWindowProgram("runner", r + "/b"), Root / "b/exchange-bias");
    std::filesystem::current_path(started);
}

TRunParameters Converted(TRunParameters parameters) {
    ConvertAndCheck(parameters);
    return parameters;
}

// The window program's own parser reads the arguments back as the runner's texts (or
// texts of exactly the range's values) and the seed, and asks for standard output.
TEST(WindowPictureArguments, AreReadBackByTheWindowProgramAsTheStudysTextsAndSeed) {
    TRunParameters typed = DefaultParameters();
    typed.Texts = {" 20", "1E1", "0.04", "2.", "3", "-3", "300"};
    TRunParameters range = DefaultParameters();
    range.Texts[3] = "0.5:3:6";
    range.Texts[5] = "-1:-3:3";
    for (const TRunParameters& study :
         {Converted(typed), Converted(ScanPoints(range)[7]), Converted(ScanPoints(range)[17])}) {
        const auto arguments = WindowPictureArguments(study, 4294967295u);
        ASSERT_TRUE(arguments.has_value());
        EXPECT_EQ(arguments->front(), "exchange-bias");
        const TProgramOptions options =
            ParseProgramOptions(std::vector<std::string>(arguments->begin() + 1, arguments->end()));
        ASSERT_EQ(options.Action, TProgramOptions::TAction::RenderPng) << options.Problem;
        EXPECT_EQ(options.RenderPath, "-");
        EXPECT_EQ(options.Seed, 4294967295u);
        ASSERT_EQ(options.BoxTexts.size(), std::size_t{ParameterCount});
        for (int k = 0; k < ParameterCount; ++k) {
            const auto& [parameter, text] = options.BoxTexts[static_cast<std::size_t>(k)];
            EXPECT_EQ(parameter, ParameterOptions[k].Parameter);
            if (study.Exact[k]) {
                EXPECT_EQ(TextToReal(ToUtf32(text), U'.'), *study.Exact[k]) << text;
            } else {
                EXPECT_EQ(text, study.Texts[k]);
            }
        }
    }
}

// The extended value 46/2999 has no text that the window's conversion reads back as
// exactly that value; its neighbour 47/2999 has one.
TEST(WindowPictureArguments, NothingForAValueNoTextGives) {
    TRunParameters range = DefaultParameters();
    range.Texts[2] = "0:1:3000";
    const std::vector<TRunParameters> points = ScanPoints(range);
    EXPECT_FALSE(WindowPictureArguments(Converted(points[46]), 1).has_value());
    EXPECT_TRUE(WindowPictureArguments(Converted(points[47]), 1).has_value());
}

TEST(WindowPictureEnvironment, HoldsNoneOfTheCallersToolkitOrLocaleSettings) {
    setenv("QT_SCALE_FACTOR", "2", 1);
    setenv("LANG", "de_DE.UTF-8", 1);
    const std::vector<std::string> environment = WindowPictureEnvironment();
    unsetenv("QT_SCALE_FACTOR");
    for (const std::string& variable : environment) {
        EXPECT_TRUE(variable == "QT_QPA_PLATFORM=offscreen" || variable == "LC_ALL=C.UTF-8" ||
                    variable.find("SAN_OPTIONS=") != std::string::npos)
            << variable;
    }
}

TEST(RunProgram, PassesArgumentsAndEnvironmentAsGivenWithoutAShell) {
    const TChildOutcome echoed =
        RunProgram("/usr/bin/printf", {"printf", "%s|", "a b", "$HOME;x", "'q'", "`y`"}, {});
    EXPECT_TRUE(echoed.Succeeded());
    EXPECT_EQ(echoed.Output, "a b|$HOME;x|'q'|`y`|");
    const TChildOutcome environment = RunProgram("/usr/bin/env", {"env"}, {"A=1", "B=two words"});
    EXPECT_EQ(environment.Output, "A=1\nB=two words\n");
    const TChildOutcome input = RunProgram("/bin/cat", {"cat"}, {});
    EXPECT_EQ(input.Output, "");
    EXPECT_THROW(RunProgram("/nonexistent/program", {"program"}, {}), std::runtime_error);
}

TEST(RunProgram, TellsHowItEndedWithTheLastLineOfItsErrors) {
    const struct {
        std::string Script;
        bool Succeeded;
        std::string Failure;
    } cases[] = {
        {"exit 0", true, "exit status 0"},
        {"echo one >&2; printf 'last words\\n\\n' >&2; exit 3", false, "exit status 3: last words"},
        {"printf 'no newline' >&2; exit 1", false, "exit status 1: no newline"},
        {"kill -9 $$", false, "killed by signal 9"},
    };
    for (const auto& c : cases) {
        const TChildOutcome outcome = RunProgram("/bin/sh", {"sh", "-c", c.Script}, {});
        EXPECT_EQ(outcome.Succeeded(), c.Succeeded) << c.Script;
        EXPECT_EQ(outcome.Failure(), c.Failure) << c.Script;
    }
}

// Far more than a pipe holds on both streams, the errors first: reading only one stream
// at a time would leave both processes waiting for ever.
TEST(RunProgram, ReadsBothStreamsWhateverTheirSize) {
    const TChildOutcome outcome = RunProgram(
        "/bin/sh",
        {"sh", "-c", "head -c 300000 /dev/zero >&2; head -c 700000 /dev/zero; echo end >&2"}, {});
    EXPECT_TRUE(outcome.Succeeded());
    EXPECT_EQ(outcome.Output, std::string(700000, '\0'));
    EXPECT_EQ(outcome.Errors.size(), 300004u);
}

}  // namespace
