// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include <cstdlib>
#include <fstream>

#include "headlessport.h"
#include "journal.h"
#include "realization.h"
#include "resultcodec.h"
#include "rundescription.h"
#include "scanvalues.h"

namespace {

// Checks how option texts become the points of a scan, and that results, journal records and run
// descriptions survive being written out and read back. The scan cases replace a few default
// texts, let ScanPoints expand lists and ranges, and leave it to ConvertAndCheck to turn a single
// point into values. The codec test runs a small realization for real data, and the journal test
// works on a file in a temporary folder. Run descriptions hold the texts as typed, so ranges are
// compared unexpanded.
TRunParameters WithTexts(std::initializer_list<std::pair<int, const char*>> texts) {
    TRunParameters parameters = DefaultParameters();
    for (const auto& [k, text] : texts) {
        parameters.Texts[k] = text;
    }
    return parameters;
}

// These index Texts, Exact and Values alike, so they must follow the order of the run's
// parameters.
constexpr int Size = 0, Dilution = 2, Sd = 3, Steps = 6;

TEST(ScanPoints, CrossProductWithTheLastOptionChangingFastest) {
    // Both ends of a range count, so 10:30:3 gives 10, 20 and 30, and the product has 3 * 2 * 1 =
    // 6 points. Point p takes size p / 2 and dilution p % 2 from their lists: p = 3 is size 20
    // with dilution 0.02.
    const std::vector<TRunParameters> points =
        ScanPoints(WithTexts({{Size, "10:30:3"}, {Dilution, "0,0.02"}, {Steps, "40"}}));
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
    const std::vector<TRunParameters> points = ScanPoints(WithTexts({{Sd, "0.5:1.5:4"}}));
    ASSERT_EQ(points.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        // For k = 1 this is 0.5 + 1/3. The comparisons are exact, so multiplying before dividing
        // matters: another order could differ in the last bit.
        const long double expected = 0.5L + static_cast<long double>(k) * 1.0L / 3.0L;
        ASSERT_TRUE(points[k].Exact[Sd].has_value());
        EXPECT_EQ(*points[k].Exact[Sd], expected);
        // The text names the value exactly.
        EXPECT_EQ(std::strtold(points[k].Texts[Sd].c_str(), nullptr), expected);
    }
    // This value has no exact double, so one that had passed through double on its way would fail
    // the checks below. It needs a long double wider than double.
    EXPECT_NE(static_cast<long double>(static_cast<double>(*points[1].Exact[Sd])),
              *points[1].Exact[Sd]);

    // The commands read the extended value itself, not its text.
    TRunParameters point = points[1];
    ConvertAndCheck(point);
    EXPECT_EQ(point.Values[Sd], *point.Exact[Sd]);
    THeadlessPort port(point, false, nullptr);
    EXPECT_EQ(port.ReadReal(TEditBox::Edit2), *point.Exact[Sd]);
    EXPECT_EQ(port.ReadReal(TEditBox::Edit1), 0.04L);  // a text, converted as the window does
}

TEST(ScanPoints, RefusesBadListsAndRangesNamingTheOption) {
    // Two cases turn on arithmetic: -1E4932 and 1E4932 each fit an extended value but their
    // distance, 2E4932, does not, and 10:20:4 advances by 10/3, so its second value is 13.33 and
    // not whole.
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
    };
    for (const auto& c : cases) {
        try {
            ScanPoints(WithTexts({{c.Parameter, c.Text}}));
            ADD_FAILURE() << c.Text << " was accepted";
        } catch (const TInputError& error) {
            EXPECT_EQ(error.Message, c.Message);
        }
    }
    // A list element is converted as the option's single value would be.
    TRunParameters bad = ScanPoints(WithTexts({{Dilution, "0,abc"}}))[1];
    // ScanPoints has already split the list without objecting to abc; had it thrown, that would be
    // outside this try and fail the test.
    try {
        ConvertAndCheck(bad);
        ADD_FAILURE() << "abc was accepted";
    } catch (const TInputError& error) {
        EXPECT_EQ(error.Message, "--dilution: 'abc' is not a valid floating point value.");
    }
}

// The parameters must be converted before the run. One snapshot is requested on each branch, but
// the codec test expects them in the result only when maps is true.
TRealizationResult SmallResult(bool maps) {
    TRunParameters parameters = WithTexts({{Size, "6"}, {Dilution, "0.3"}, {Steps, "12"}});
    ConvertAndCheck(parameters);
    return RunRealization(parameters, 17, maps, nullptr,
                          *ParseSnapshotRequests("down:0,up:-1.2"));
}

TEST(ResultCodec, GivesBackEveryFigureLoopPointAndMapSite) {
    for (const bool maps : {false, true}) {
        TRealizationResult result = SmallResult(maps);
        const TRealizationResult& original = result;
        result.Figures[1].reset();  // a figure the run never wrote
        const TRealizationResult back = DecodeResult(EncodeResult(result));
        EXPECT_EQ(back.Figures, result.Figures);
        EXPECT_EQ(back.Down, result.Down);
        EXPECT_EQ(back.Up, result.Up);
        // back was decoded before this reset, so the result is encoded afresh to see that a
        // missing research entry stays missing.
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
    // The decoder must use up its input exactly, so one byte too few and one too many are both
    // refused.
    std::string bytes = EncodeResult(SmallResult(false));
    EXPECT_THROW(DecodeResult(bytes.substr(0, bytes.size() - 1)), std::runtime_error);
    EXPECT_THROW(DecodeResult(bytes + "x"), std::runtime_error);
}

// The process number in the folder's name keeps test processes that run at the same time apart.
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
        // The enclosing scope destroys the journal before the file is measured and written to
        // directly. Units need not come in ascending order: 4 precedes 0.
        TJournal journal = TJournal::Start(Folder, "version 1\n");
        journal.Append(4, "four");
        journal.Append(0, std::string("z\0ro", 4));
    }
    // A kill in the middle of the next record leaves part of it.
    const std::filesystem::path path = Folder / TJournal::FileName;
    const auto whole = std::filesystem::file_size(path);
    {
        std::ofstream file(path, std::ios::binary | std::ios::app);
        // Two eight-byte numbers, 7 and 9 with the low byte first, then three bytes of text: 8 + 8
        // + 3 = 19. The count is passed because the first zero byte would end a C string.
        file.write("\x07\0\0\0\0\0\0\0\x09\0\0\0\0\0\0\0sev", 19);
    }
    TJournal::TContents contents = TJournal::Read(Folder);
    EXPECT_EQ(contents.Description, "version 1\n");
    ASSERT_EQ(contents.Units.size(), 2u);
    EXPECT_EQ(contents.Units[4], "four");
    EXPECT_EQ(contents.Units[0], std::string("z\0ro", 4));

    // The temporary journal is destroyed at the end of this statement, before the file is read
    // again.
    TJournal::Continue(Folder).Append(7, "seven");
    contents = TJournal::Read(Folder);
    EXPECT_EQ(contents.Units.size(), 3u);
    EXPECT_EQ(contents.Units[7], "seven");
    EXPECT_GT(std::filesystem::file_size(path), whole);

    // A record whose bytes changed is not taken.
    {
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(static_cast<std::streamoff>(whole) + 16);
        file.put('S');
    }
    EXPECT_EQ(TJournal::Read(Folder).Units.count(7), 0u);

    std::ofstream(path) << "something else";
    EXPECT_THROW(TJournal::Read(Folder), std::runtime_error);
}

TEST(RunDescription, NamesTheFirstOptionThatDiffers) {
    const TRunParameters scan = WithTexts({{Dilution, "0:0.1:3"}});
    const std::string journal = RunDescription(scan, 5, 8);
    EXPECT_EQ(DescribedSeed(journal), 5u);
    // The last argument says whether the seed counts: seeds 5 and 6 agree with false and differ
    // with true.
    EXPECT_EQ(DescriptionMismatch(journal, RunDescription(scan, 5, 8), true), std::nullopt);
    EXPECT_EQ(DescriptionMismatch(journal, RunDescription(scan, 6, 8), false), std::nullopt);
    EXPECT_EQ(DescriptionMismatch(journal, RunDescription(scan, 6, 8), true),
              "the journal was written with --seed '5', not '6'");
    // The braces hold independent points, maps for all, and the snapshot text; leaving them out
    // describes the same run as no, first and an empty text.
    EXPECT_EQ(DescriptionMismatch(journal, RunDescription(scan, 5, 8, {true, false, ""}), true),
              "the journal was written with --independent-points 'no', not 'yes'");
    EXPECT_EQ(DescriptionMismatch(journal, RunDescription(scan, 5, 8, {false, true, ""}), true),
              "the journal was written with --maps 'first', not 'all'");
    EXPECT_EQ(DescriptionMismatch(journal, RunDescription(scan, 5, 8, {false, false, "up:0"}), true),
              "the journal was written with --snapshots '', not 'up:0'");
    EXPECT_EQ(DescriptionMismatch(journal, RunDescription(scan, 5, 9), true),
              "the journal was written with --realizations '8', not '9'");
    EXPECT_EQ(DescriptionMismatch(journal, RunDescription(WithTexts({{Dilution, "0:0.1:4"}}), 5, 8),
                                  true),
              "the journal was written with --dilution '0:0.1:3', not '0:0.1:4'");
}

}  // namespace
