// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include <cstdlib>
#include <fstream>

#include "commandline.h"
#include "decimalrange.h"
#include "headlessport.h"
#include "journal.h"
#include "realization.h"
#include "resultcodec.h"
#include "rundescription.h"
#include "scanvalues.h"

namespace {

// Starts from the default texts and replaces those at the given indices. Nothing is converted: a
// caller that needs Values has to call ConvertAndCheck, and a list or range has to go through
// ScanPoints first.
TRunParameters WithTexts(std::initializer_list<std::pair<int, const char*>> texts) {
    TRunParameters parameters = DefaultParameters();
    for (const auto& [k, text] : texts) {
        parameters.Texts[k] = text;
    }
    return parameters;
}

// Indices into Texts, whose order is size, enhancement, dilution, sd, h0, hmin, steps.
constexpr int Size = 0, Dilution = 2, Sd = 3, Steps = 6;

// Three sizes times two dilutions times one step count give six points. Point p has size number p
// / 2 and dilution number p % 2: point 3 is size 20 with dilution 0.02.
TEST(ScanPoints, CrossProductWithTheLastOptionChangingFastest) {
    const std::vector<TRunParameters> points =
        ScanPoints(WithTexts({{Size, "10:30:3"}, {Dilution, "0,0.02"}, {Steps, "40"}}));
    // Fatal on a mismatch, because the loop below indexes the six expected pairs by point number.
    ASSERT_EQ(points.size(), 6u);
    const char* expected[][2] = {{"10", "0"},    {"10", "0.02"}, {"20", "0"},
                                 {"20", "0.02"}, {"30", "0"},    {"30", "0.02"}};
    for (std::size_t p = 0; p < points.size(); ++p) {
        EXPECT_EQ(points[p].Texts[Size], expected[p][0]);
        EXPECT_EQ(points[p].Texts[Dilution], expected[p][1]);
        EXPECT_EQ(points[p].Texts[Steps], "40");
        // Whole numbers and list elements stay texts, converted as single values are.
        EXPECT_FALSE(points[p].Exact[Size] || points[p].Exact[Dilution]);
    }
}

TEST(ScanPoints, RangeValuesAreExtendedAndReachTheCommandsUnrounded) {
    // The step is 1/3, which no finite decimal gives, so the values are computed in long double
    // and kept in Exact, the two ends included.
    const std::vector<TRunParameters> points = ScanPoints(WithTexts({{Sd, "0.5:1.5:4"}}));
    ASSERT_EQ(points.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        // The product is exact for these k, which leaves the rounding to the division and the sum.
        // The comparison is for equality, so adding up a rounded third instead could miss the last
        // bit.
        const long double expected = 0.5L + static_cast<long double>(k) * 1.0L / 3.0L;
        ASSERT_TRUE(points[k].Exact[Sd].has_value());
        EXPECT_EQ(*points[k].Exact[Sd], expected);
        // The text names the value exactly.
        EXPECT_EQ(std::strtold(points[k].Texts[Sd].c_str(), nullptr), expected);
    }
    // Shows that 0.8333... changes when it passes through a double. Without this the comparisons
    // below could not tell an extended value from a rounded one. It needs a long double wider than
    // double.
    EXPECT_NE(static_cast<long double>(static_cast<double>(*points[1].Exact[Sd])),
              *points[1].Exact[Sd]);

    // The commands read the extended value itself, not its text.
    TRunParameters point = points[1];
    ConvertAndCheck(point);
    // Conversion takes the exact value over where there is one.
    EXPECT_EQ(point.Values[Sd], *point.Exact[Sd]);
    THeadlessPort port(point, false, nullptr);
    EXPECT_EQ(port.ReadReal(TParameter::StandardDeviation), *point.Exact[Sd]);
    EXPECT_EQ(port.ReadReal(TParameter::DilutionLevel),
              0.04L);  // a text, converted as the window does
}

TEST(DecimalRangeTexts, ComputesTerminatingDecimalsOnTheTexts) {
    // Texts is nullopt where the values cannot be given as short decimals. Otherwise they come out
    // in plain notation without trailing zeros: 2.50 down to -2.5 in three values has the step
    // -2.5 and gives "2.5", "0", "-2.5". Trailing zeros of a whole number do not count as
    // significant digits, so 1E20 is written out in full.
    const struct {
        const char* Start;
        const char* Stop;
        long long Count;
        std::optional<std::vector<std::string>> Texts;
    } cases[] = {
        {"0", "0.18", 10,
         std::vector<std::string>{"0", "0.02", "0.04", "0.06", "0.08", "0.1", "0.12", "0.14",
                                  "0.16", "0.18"}},
        {"-3", "3", 4, std::vector<std::string>{"-3", "-1", "1", "3"}},
        {"1E-5", "3e-5", 3, std::vector<std::string>{"0.00001", "0.00002", "0.00003"}},
        {"2.50", "-2.5", 3, std::vector<std::string>{"2.5", "0", "-2.5"}},
        {"0.1", "1", 4, std::vector<std::string>{"0.1", "0.4", "0.7", "1"}},
        {"1E20", "3E20", 2,
         std::vector<std::string>{"100000000000000000000", "300000000000000000000"}},
        {"0", "1", 4, std::nullopt},                      // thirds do not terminate
        {"0", "0.1234567890123456789", 2, std::nullopt},  // 19 significant digits
        {"0", "1", 1024, std::nullopt},                   // 1/1023 does not terminate
        // 2^-30 terminates, but in 21 significant digits.
        {"0", "1", (1LL << 30) + 1, std::nullopt},
        {"x", "1", 3, std::nullopt},
        {"0", "1/2", 3, std::nullopt},
    };
    for (const auto& c : cases) {
        // Compares the optionals as wholes: a list where none is expected fails just as a wrong
        // text does.
        EXPECT_EQ(DecimalRangeTexts(c.Start, c.Stop, c.Count), c.Texts)
            << c.Start << ":" << c.Stop << ":" << c.Count;
    }
    // 2^-10 terminates in 10 significant digits.
    const auto fine = DecimalRangeTexts("0", "1", 1025);
    // Fatal, since the lines below dereference the optional.
    ASSERT_TRUE(fine.has_value());
    // 1025 values have 1024 steps between them, so the first is 1/1024 and number 1023 is
    // 1023/1024.
    EXPECT_EQ((*fine)[1], "0.0009765625");
    EXPECT_EQ((*fine)[1023], "0.9990234375");
}

// The step is 0.18 / 9 = 0.02 and point 6 is 0.12. Computed in binary, that value could differ
// from a typed 0.12 in its last bit; computed on the texts, it converts to the same number, and a
// scan point agrees with a single run.
TEST(ScanPoints, DecimalRangeValuesAreTheTextsAsTyped) {
    const std::vector<TRunParameters> points = ScanPoints(WithTexts({{Dilution, "0:0.18:10"}}));
    ASSERT_EQ(points.size(), 10u);
    TRunParameters typed = WithTexts({{Dilution, "0.12"}});
    TRunParameters scanned = points[6];
    EXPECT_EQ(scanned.Texts[Dilution], "0.12");
    // Without an exact value the conversion has to go through the text, the same way as for the
    // typed parameters.
    EXPECT_FALSE(scanned.Exact[Dilution].has_value());
    ConvertAndCheck(typed);
    ConvertAndCheck(scanned);
    EXPECT_EQ(scanned.Values[Dilution], typed.Values[Dilution]);
}

TEST(ScanPoints, RefusesBadListsAndRangesNamingTheOption) {
    // The whole message is compared, including the option's name. Each end of -1E4932:1E4932 fits
    // an 80-bit long double, but their distance of 2E4932 does not. 10:20:4 has the step 10/3, so
    // its second value is the first that is no whole number.
    const struct {
        int Parameter;
        const char* Text;
        std::string Message;
    } cases[] = {
        {Sd, "1:2", "--sd: '1:2' is not a valid range: use START:STOP:COUNT."},
        {Sd, "1:2:3:4", "--sd: '1:2:3:4' is not a valid range: use START:STOP:COUNT."},
        {Sd, "1:x:3",
         "--sd: '1:x:3' is not a valid range: 'x' is not a valid floating point value."},
        {Dilution, "0:0.1:1",
         "--dilution: '0:0.1:1' is not a valid range: the count must be a whole number from 2 "
         "to 1000000."},
        {Dilution, "0:0.1:2.5",
         "--dilution: '0:0.1:2.5' is not a valid range: the count must be a whole number from 2 "
         "to 1000000."},
        {Sd, "-1E4932:1E4932:3",
         "--sd: '-1E4932:1E4932:3' is not a valid range: its width overflows."},
        {Size, "10:20:4",
         "--size: '10:20:4' is not a valid range: 13.333333333333333333 is not a whole number "
         "from -2147483648 to 2147483647."},
        {Steps, "1:3E9:2",
         "--steps: '1:3E9:2' is not a valid range: 3e+09 is not a whole number from -2147483648 "
         "to 2147483647."},
        {Dilution, "0,04",
         "--dilution: '0,04' has the item '04' with a leading zero: the decimal separator is "
         "'.' (0.04), the list separator ','."},
        {Sd, "1,2,0.5,07",
         "--sd: '1,2,0.5,07' has the item '07' with a leading zero: the "
         "decimal separator is '.' (0.5.07), the list separator ','."},
    };
    for (const auto& c : cases) {
        try {
            // ScanPoints alone must refuse these; no conversion follows that could throw in its
            // place.
            ScanPoints(WithTexts({{c.Parameter, c.Text}}));
            // Reached when nothing was thrown, which would otherwise pass unnoticed.
            ADD_FAILURE() << c.Text << " was accepted";
        } catch (const TInputError& error) {
            EXPECT_EQ(error.Message, c.Message);
        }
    }
    // A list element is converted as the option's single value would be.
    TRunParameters bad = ScanPoints(WithTexts({{Dilution, "0,abc"}}))[1];
    try {
        // ScanPoints let "abc" through as a list element. The refusal comes from the conversion
        // and quotes the element, not the whole list.
        ConvertAndCheck(bad);
        ADD_FAILURE() << "abc was accepted";
    } catch (const TInputError& error) {
        EXPECT_EQ(error.Message, "--dilution: 'abc' is not a valid floating point value.");
    }
}

// A 6 x 6 lattice run with the fixed seed 17, so repeated calls are comparable. Two snapshots are
// requested, one on each branch; the codec test expects them only when maps are kept.
TRealizationResult SmallResult(bool maps) {
    TRunParameters parameters = WithTexts({{Size, "6"}, {Dilution, "0.3"}, {Steps, "12"}});
    ConvertAndCheck(parameters);
    // Dereferenced unchecked: the request text is a constant that has to parse.
    return RunRealization(parameters, 17, maps, nullptr, *ParseSnapshotRequests("down:0,up:-1.2"));
}

TEST(ResultCodec, GivesBackEveryFigureLoopPointAndMapSite) {
    for (const bool maps : {false, true}) {
        TRealizationResult result = SmallResult(maps);
        // A reference, not a copy. The resets below change figures and research values and leave
        // the maps alone, so it still serves for comparing those.
        const TRealizationResult& original = result;
        result.Figures[1].reset();  // a figure the run never wrote
        const TRealizationResult back = DecodeResult(EncodeResult(result));
        EXPECT_EQ(back.Figures, result.Figures);
        EXPECT_EQ(back.Down, result.Down);
        EXPECT_EQ(back.Up, result.Up);
        // Done after back was decoded, so it needs an encoding of its own; it checks that an empty
        // research value survives like an empty figure.
        result.Research[3].reset();
        EXPECT_EQ(DecodeResult(EncodeResult(result)).Research, result.Research);
        EXPECT_EQ(back.Snapshots.size(), maps ? 2u : 0u);
        EXPECT_EQ(back.Snapshots, result.Snapshots);
        for (const TMapPanel panel :
             {TMapPanel::Lee, TMapPanel::Energy, TMapPanel::HMin, TMapPanel::HMax}) {
            EXPECT_EQ(back.Maps.Map(panel).Size, maps ? 6 : 0);
            EXPECT_EQ(back.Maps.Map(panel).Cells, original.Maps.Map(panel).Cells);
        }
    }
    // A result one byte short or one byte too long has to throw; neither may decode to a partial
    // result.
    std::string bytes = EncodeResult(SmallResult(false));
    EXPECT_THROW(DecodeResult(bytes.substr(0, bytes.size() - 1)), std::runtime_error);
    EXPECT_THROW(DecodeResult(bytes + "x"), std::runtime_error);
}

// Gives each test a fresh folder and removes it afterwards, also when an assertion ends the test
// early. The process id keeps test programs that run side by side apart.
class JournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        Folder =
            std::filesystem::temp_directory_path() / ("journal-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(Folder);
    }
    void TearDown() override { std::filesystem::remove_all(Folder); }
    std::filesystem::path Folder;
};

TEST_F(JournalTest, KeepsWholeRecordsAndContinuesAfterOneCutShort) {
    {
        // The inner scope destroys the journal before the file is measured and damaged below.
        TJournal journal = TJournal::Start(Folder, "version 1\n");
        journal.Append(4, "four");
        // The length is given because a plain literal would end at its zero byte; the record has
        // to come back with all four bytes.
        journal.Append(0, std::string("z\0ro", 4));
    }
    // A kill in the middle of the next record leaves part of it.
    const std::filesystem::path path = Folder / TJournal::FileName;
    // The end of the last whole record, which is where the next one must start.
    const auto whole = std::filesystem::file_size(path);
    {
        std::ofstream file(path, std::ios::binary | std::ios::app);
        // Unit 7 and the length 9 in eight bytes each, low byte first, then three of the nine
        // bytes announced: 8 + 8 + 3 = 19. The count is explicit because the literal holds zero
        // bytes.
        file.write("\x07\0\0\0\0\0\0\0\x09\0\0\0\0\0\0\0sev", 19);
    }
    TJournal::TContents contents = TJournal::Read(Folder);
    EXPECT_EQ(contents.Description, "version 1\n");
    // Checked before the lookups below, because operator[] would add a missing unit.
    ASSERT_EQ(contents.Units.size(), 2u);
    EXPECT_EQ(contents.Units[4], "four");
    EXPECT_EQ(contents.Units[0], std::string("z\0ro", 4));

    // The temporary journal is gone at the end of the statement, before the file is read. The torn
    // record has to give way to the new one; a reader would otherwise stop at it and not reach
    // unit 7.
    TJournal::Continue(Folder).Append(7, "seven");
    contents = TJournal::Read(Folder);
    EXPECT_EQ(contents.Units.size(), 3u);
    EXPECT_EQ(contents.Units[7], "seven");
    EXPECT_GT(std::filesystem::file_size(path), whole);

    // A record whose bytes changed is not taken.
    {
        // Opened for reading and writing, which keeps the contents; an output stream alone would
        // empty the file.
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        // Skips the eight bytes of the unit and the eight of the length, and lands on the "s" of
        // "seven".
        file.seekp(static_cast<std::streamoff>(whole) + 16);
        // The length stays right, so only a check of the contents can notice the change.
        file.put('S');
    }
    EXPECT_EQ(TJournal::Read(Folder).Units.count(7), 0u);

    // Opening truncates the file, so its start is replaced too. A file that is no journal has to
    // throw, not read as an empty one.
    std::ofstream(path) << "something else";
    EXPECT_THROW(TJournal::Read(Folder), std::runtime_error);
}

// The seeds' choice between points and the maps kept belong to the study: a journal
// written without them does not fit a run with them, and the mismatch names the option.
TEST(RunDescription, TheSeedAndMapChoicesBelongToTheStudy) {
    // Puts the program name and the common options in front. The list given to --sd makes a scan,
    // without which --independent-points would be refused. std::get throws if the parser refused
    // the line.
    auto manifestOf = [](std::vector<const char*> arguments) {
        arguments.insert(arguments.begin(), {"exchange-bias-run", "--out", "study", "--sd", "1,2"});
        const auto parsed = ParseCommandLine(static_cast<int>(arguments.size()), arguments.data());
        return std::get<TRunnerOptions>(parsed).Manifest;
    };
    const std::string journal = RunDescription(manifestOf({}), 5, 8);
    const std::vector<std::pair<std::vector<const char*>, std::string>> cases = {
        {{"--independent-points"}, "--independent-points"},
        {{"--maps", "all"}, "--maps"},
        {{"--snapshots", "up:0"}, "--snapshots"},
    };
    for (const auto& [arguments, option] : cases) {
        // Seed and realization count are equal on both sides, so the option is the one difference
        // left to find.
        const std::optional<std::string> mismatch =
            DescriptionMismatch(journal, RunDescription(manifestOf(arguments), 5, 8), true);
        ASSERT_TRUE(mismatch.has_value()) << option;
        EXPECT_NE(mismatch->find(option), std::string::npos) << *mismatch;
    }
    // An option left out is named as such, never quoted as ''.
    const std::string snapshots = RunDescription(manifestOf({"--snapshots", "up:0"}), 5, 8);
    // Checked in both directions, since the option may be missing from the journal or from the
    // run.
    EXPECT_EQ(DescriptionMismatch(journal, snapshots, true),
              "the journal was written without --snapshots, not 'up:0'");
    EXPECT_EQ(DescriptionMismatch(snapshots, journal, true),
              "the journal was written with --snapshots 'up:0', not without it");
}

TEST(RunDescription, NamesTheFirstOptionThatDiffers) {
    const TRunParameters scan = WithTexts({{Dilution, "0:0.1:3"}});
    const std::string journal = RunDescription(scan, 5, 8);
    EXPECT_EQ(DescribedSeed(journal), 5u);
    EXPECT_EQ(DescriptionMismatch(journal, RunDescription(scan, 5, 8), true), std::nullopt);
    // With the last argument false a different seed is no mismatch; the same pair with true,
    // below, is one.
    EXPECT_EQ(DescriptionMismatch(journal, RunDescription(scan, 6, 8), false), std::nullopt);
    EXPECT_EQ(DescriptionMismatch(journal, RunDescription(scan, 6, 8), true),
              "the journal was written with --seed '5', not '6'");
    EXPECT_EQ(DescriptionMismatch(journal, RunDescription(scan, 5, 9), true),
              "the journal was written with --realizations '8', not '9'");
    // The range is compared and quoted as it was typed, not as the values it gives.
    EXPECT_EQ(DescriptionMismatch(journal, RunDescription(WithTexts({{Dilution, "0:0.1:4"}}), 5, 8),
                                  true),
              "the journal was written with --dilution '0:0.1:3', not '0:0.1:4'");
}

}  // namespace
