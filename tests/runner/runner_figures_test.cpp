// SPDX-License-Identifier: MIT
// The runner's research figures, seeds, numeric maps and spin snapshots.
#include <gtest/gtest.h>

#include <bit>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "commands.h"
#include "mapfiles.h"
#include "numericmaps.h"
#include "realization.h"
#include "recordingwindow.h"
#include "scanjob.h"
#include "studysummary.h"

namespace {

// The texts replace the defaults from the first parameter on, in the order of `Texts`, so {"5"}
// changes the first one and leaves the others at their defaults. A list must not be longer than
// `Texts`. `ConvertAndCheck` has to come after the replacement, because the numbers used later,
// such as `Size`, are formed from the texts.
TRunParameters Parameters(const std::vector<std::string>& texts) {
    TRunParameters parameters = DefaultParameters();
    for (std::size_t k = 0; k < texts.size(); ++k) {
        parameters.Texts[k] = texts[k];
    }
    ConvertAndCheck(parameters);
    return parameters;
}

// The domains of a whole spin map by a plain flood fill.
TDomainFigures FloodFill(const TWholeMap& map, TCellColour colour) {
    // Sites count as neighbours when they share a side, and the map's edges do not wrap. Two
    // marked cells that touch only at a corner of a 2 x 2 map therefore give Count 2, Sites 2 and
    // Largest 1.
    TDomainFigures figures;
    const int n = map.Size;
    std::vector<bool> seen(map.Cells.size(), false);
    // An uncoloured cell belongs to no domain, so `Coloured` is asked before the colour is
    // compared.
    const auto marked = [&](int i, int j) {
        return map.Coloured(i, j) && map.Colour(i, j) == colour;
    };
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            // A marked cell that is still unseen here was reached from no earlier start, so it
            // opens a new domain.
            if (!marked(i, j) || seen[map.Index(i, j)]) {
                continue;
            }
            long long size = 0;
            std::vector<std::pair<int, int>> stack{{i, j}};
            // Cells are marked as seen when they are pushed, not when they are popped. A cell next
            // to several members of the domain would otherwise be stacked more than once and
            // counted more than once in `size`.
            seen[map.Index(i, j)] = true;
            while (!stack.empty()) {
                const auto [a, b] = stack.back();
                stack.pop_back();
                ++size;
                for (const auto& [x, y] :
                     {std::pair{a - 1, b}, {a + 1, b}, {a, b - 1}, {a, b + 1}}) {
                    // The range tests must stand before `marked` and `Index`, since neighbours of
                    // an edge cell have coordinates 0 or n + 1.
                    if (x >= 1 && x <= n && y >= 1 && y <= n && marked(x, y) &&
                        !seen[map.Index(x, y)]) {
                        seen[map.Index(x, y)] = true;
                        stack.push_back({x, y});
                    }
                }
            }
            ++figures.Count;
            figures.Sites += size;
            figures.Largest = std::max(figures.Largest, size);
        }
    }
    return figures;
}

// Each realization's research figures are those of figures/ on its own loop and maps.
TEST(RunnerResearch, FormedFromTheRealizationsLoopAndMaps) {
    const std::vector<std::vector<std::string>> cases = {
        {"20", "10", "0.04", "2", "3", "-3", "300"},
        {"10", "10", "0.1", "1", "3", "-3", "3000"},  // even N, many steps: exact zeros
        {"15", "5", "0.2", "0.5", "2", "-2.5", "40"},
        {"1", "10", "0.5", "1", "1", "-1", "8"},
    };
    // Counts the descending points whose magnetization is exactly zero. Such a point needs an even
    // number of sites: 10 x 10 can split 50 to 50, while the 225 sites of N = 15 and the single
    // site of N = 1 cannot.
    int exactZeros = 0;
    for (const auto& texts : cases) {
        const TRunParameters parameters = Parameters(texts);
        for (std::uint32_t r = 0; r < 6; ++r) {
            const TRealizationResult result =
                RunRealization(parameters, RealizationSeed(3, r), true, nullptr);
            // The expected values are rebuilt from the result's own branches and maps: black cells
            // are the domains at H_min, yellow cells those at H_max. The flood fill is a second,
            // independent way to the domain figures.
            TResearchValues expected =
                ResearchValues(ComputeLoopFigures(result.Down, result.Up, true),
                               FloodFill(result.Maps.Map(TMapPanel::HMin), TCellColour::Black),
                               FloodFill(result.Maps.Map(TMapPanel::HMax), TCellColour::Yellow));
            EXPECT_EQ(result.Research, expected) << texts[0] << " realization " << r;
            for (const TLoopSample& point : result.Down) {
                exactZeros += point.Magnetization == 0.0 ? 1 : 0;
            }
            // A realization without maps has the same figures.
            EXPECT_EQ(RunRealization(parameters, RealizationSeed(3, r), false, nullptr).Research,
                      result.Research);
        }
    }
    // Without a single exact zero the comparisons above would pass without having tried that edge
    // case of the loop figures.
    EXPECT_GT(exactZeros, 0);
}

// Two different things are checked: the statistics of the realizations' figures, and the figures
// of the averaged loop. The second are computed from the mean curve and need not equal the means
// of the first.
TEST(RunnerResearch, SummaryHasTheirStatisticsAndTheMeanLoopsFigures) {
    const TRunParameters parameters = Parameters({"12", "10", "0.1", "2", "3", "-3", "60"});
    std::vector<TRealizationResult> results;
    for (std::uint32_t r = 0; r < 5; ++r) {
        results.push_back(RunRealization(parameters, RealizationSeed(9, r), false, nullptr));
    }
    const TStudySummary summary = Summarize(results);
    for (int f = 0; f < ResearchFigureCount; ++f) {
        // The values stay optional, so a realization that lacks a figure is handed to
        // `MeanAndError` as a gap rather than as a zero, and `Count` is compared along with the
        // mean.
        std::vector<std::optional<double>> values;
        for (const TRealizationResult& result : results) {
            values.push_back(result.Research[static_cast<std::size_t>(f)]);
        }
        const TMeanAndError expected = MeanAndError(values);
        EXPECT_EQ(summary.Research[static_cast<std::size_t>(f)].Mean, expected.Mean);
        EXPECT_EQ(summary.Research[static_cast<std::size_t>(f)].Count, expected.Count);
    }
    // The mean loop is one list with a flag for the branch, so it is split in two before its
    // figures can be computed. The order of the points within a branch is kept.
    std::vector<TLoopPoint> down, up;
    for (const TMeanLoopPoint& point : summary.MeanLoop) {
        (point.Ascending ? up : down).push_back({point.Field, *point.Magnetization.Mean});
    }
    EXPECT_EQ(summary.MeanLoopFigures, LoopFigureValues(ComputeLoopFigures(down, up, true)));
    EXPECT_TRUE(summary.MeanLoopFigures[0].has_value());
    // An averaged loop has no spin map to take domains from, so its domain figures stay empty.
    EXPECT_FALSE(summary.MeanLoopFigures[static_cast<int>(TResearchFigure::DomainsHmin)]);
}

// Common random numbers by default; --independent-points gives point p's realization r
// the seed index p x R + r.
TEST(RunnerSeeds, ScanPointsShareOrSplitTheSeeds) {
    // Three points of four realizations make units 0 to 11, numbered point by point: unit 9 is
    // point 9 / 4 = 2, realization 9 % 4 = 1.
    TScanJob job;
    job.Points = {Parameters({"5"}), Parameters({"6"}), Parameters({"7"})};
    job.IsScan = true;
    job.Seed = 11;
    job.Realizations = 4;
    EXPECT_EQ(job.UnitSeed(0), 11u);
    // With shared seeds the point drops out: unit 9 has the seed of realization 1, as that
    // realization has at the other points.
    EXPECT_EQ(job.UnitSeed(9), RealizationSeed(11, 1));
    EXPECT_EQ(job.PointStudy(2).SeedOf(1), RealizationSeed(11, 1));
    job.IndependentPoints = true;
    EXPECT_EQ(job.UnitSeed(0), 11u);
    // With independent points the seed index is the unit number itself, 2 x 4 + 1 = 9. The study
    // of one point must give the same seeds as the whole scan, which the next two checks compare.
    EXPECT_EQ(job.UnitSeed(9), RealizationSeed(11, 2 * 4 + 1));
    EXPECT_EQ(job.PointStudy(2).SeedOf(1), RealizationSeed(11, 9));
    EXPECT_EQ(job.PointStudy(2).SeedOf(0), job.UnitSeed(8));
}

TEST(RunnerMaps, SnapshotsParseAndNameTheirFiles) {
    const auto requests = ParseSnapshotRequests("down:0,up:-1.2,up:3E-1");
    ASSERT_TRUE(requests);
    ASSERT_EQ(requests->size(), 3u);
    EXPECT_EQ((*requests)[0].Name(), "down-0");
    // The first hyphen joins branch and field, the second is the field's minus sign.
    EXPECT_EQ((*requests)[1].Name(), "up--1.2");
    // The L suffix matters: where long double is wider than double, -1.2 and -1.2L are different
    // numbers and the exact comparison would fail.
    EXPECT_EQ((*requests)[1].Field, -1.2L);
    EXPECT_EQ((*requests)[2].Field, 0.3L);
    // One bad request refuses the whole list. The cases cover missing parts, an unknown branch, a
    // trailing comma, a repeated request, text that is not a plain number and a field too large to
    // represent.
    for (const char* bad : {"", "down", "sideways:0", "down:", "down:x", "down:0,", "down:0,down:0",
                            "down:1/2", "up:1e99999"}) {
        EXPECT_FALSE(ParseSnapshotRequests(bad)) << bad;
    }
}

// A snapshot holds the spins after the step whose field is nearest the one asked for:
// their mean is that step's magnetization, and the last steps' are the branch ends' maps.
TEST(RunnerMaps, SnapshotsAreTheSpinsAfterTheNearestStep) {
    const TRunParameters parameters = Parameters({"30", "10", "0.1", "2", "3", "-3", "300"});
    // The fields -100 and 100 lie beyond the grid, so their nearest steps are the last of each
    // branch. The grid is 0.04 apart from 3 down, so 2.99 is 0.01 from step 0 and 0.03 from step
    // 1.
    const auto requests = ParseSnapshotRequests("down:0,up:-1.23,down:-100,up:100,down:2.99");
    const TRealizationResult result = RunRealization(parameters, 5, true, nullptr, *requests);
    ASSERT_EQ(result.Snapshots.size(), 5u);
    for (std::size_t k = 0; k < requests->size(); ++k) {
        const TSnapshotRequest& request = (*requests)[k];
        // Snapshots come back in the order of the requests, which lets one index serve both lists.
        const TSpinSnapshot& snapshot = result.Snapshots[k];
        EXPECT_EQ(snapshot.Name, request.Name());
        const auto& trace = request.Branch == TSweepBranch::Descending ? result.Down : result.Up;
        // The search below compares points by index, so the trace is copied into a vector first.
        const std::vector<TLoopSample> branch(trace.begin(), trace.end());
        std::size_t nearest = 0;
        for (std::size_t s = 1; s < branch.size(); ++s) {
            // The strict comparison keeps the earlier step when two fields are equally near.
            if (std::fabs(branch[s].Field - request.Field) <
                std::fabs(branch[nearest].Field - request.Field)) {
                nearest = s;
            }
        }
        EXPECT_EQ(snapshot.Step, static_cast<long long>(nearest)) << snapshot.Name;
        EXPECT_EQ(snapshot.Field, branch[nearest].Field) << snapshot.Name;
        long sum = 0;
        for (const std::int8_t spin : snapshot.Spins) {
            sum += spin;
        }
        // The lattice has 30 x 30 = 900 sites. The whole-number sum is divided once, so the result
        // can be compared exactly.
        EXPECT_EQ(static_cast<double>(sum) / 900.0, branch[nearest].Magnetization) << snapshot.Name;
    }
    EXPECT_EQ(result.Snapshots[2].Spins, SpinEntriesOf(result.Maps.Map(TMapPanel::HMin)));
    EXPECT_EQ(result.Snapshots[3].Spins, SpinEntriesOf(result.Maps.Map(TMapPanel::HMax)));
    EXPECT_EQ(result.Snapshots[4].Step, 0);
    // Without maps nothing is kept.
    EXPECT_TRUE(RunRealization(parameters, 5, false, nullptr, *requests).Snapshots.empty());
}

// The numbers behind the maps are the doubles a window session's lattice holds, whether
// the compact lattice makes them or (where it cannot be sure of them) the window's.
TEST(RunnerMaps, NumbersAreTheStoredDoubles) {
    const std::vector<std::string> cases[] = {
        {"9", "3.5", "0.3", "1.5", "3", "-3", "20"},
        {"9", "-0", "0.5", "1.5", "3", "-3", "20"},     // K = -0 stays -0
        {"9", "7", "0", "1.5", "3", "-3", "20"},        // nothing enhanced
        {"9", "1e300", "0.3", "1.5", "3", "-3", "20"},  // the window's lattice
        {"2", "10", "0.9", "2", "3", "-3", "20"},       // the smallest compact lattice
    };
    for (const std::vector<std::string>& texts : cases) {
        const TRunParameters parameters = Parameters(texts);
        const TNumericMaps numbers = LatticeNumbers(parameters, 77);
        TLatticeState state;
        TUniformGenerator generator;
        TRecordingWindow window;
        // The window needs its texts before the commands run, as they take their parameters from
        // it.
        for (int k = 0; k < ParameterCount; ++k) {
            window.SetText(ParameterOptions[k].Parameter, texts[static_cast<std::size_t>(k)]);
        }
        // The order matters: this command receives the seed, and the next one gets the same
        // generator without a seed, so it goes on from the draws made here.
        RunLeeCommand(state, window, generator, 77);
        RunQrfCommand(state, window, generator);
        const int n = parameters.Size;
        ASSERT_EQ(numbers.Size, n);
        // Comparing bit patterns tells -0 from 0, which == on doubles would treat as equal.
        const auto bits = [](const std::vector<double>& values) {
            std::vector<std::uint64_t> all;
            for (const double value : values) {
                all.push_back(std::bit_cast<std::uint64_t>(value));
            }
            return all;
        };
        EXPECT_EQ(bits(numbers.RandomFields), bits(BlockValues(state.RandomField, n))) << texts[1];
        EXPECT_EQ(bits(numbers.ExchangeConstants), bits(BlockValues(state.Exchange, n)))
            << texts[1];
        // Entries run row by row from site (1, 1), so site (n, n) is entry n x n - 1, or 80 for n
        // = 9. This checks the layout without going through `BlockValues`.
        EXPECT_EQ(numbers.RandomFields[static_cast<std::size_t>(n * n - 1)],
                  state.RandomField(n, n));
    }
}

TEST(RunnerMaps, NpyHeaderIsNumpyFormatOne) {
    const std::string bytes = NpyFloat64({1.5, -2}, 1, 2);
    // The explicit length is needed because the text holds a zero byte, at which a plain C string
    // would end.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x93NUMPY\x01\x00", 8));
    // The header length is stored low byte first. The casts keep bytes above 127 from turning
    // negative where char is signed.
    const std::size_t header =
        static_cast<unsigned char>(bytes[8]) + 256 * static_cast<unsigned char>(bytes[9]);
    EXPECT_EQ((10 + header) % 64, 0u);
    // The dictionary takes 59 characters and the newline one, and spaces fill the rest. With a
    // total of 128 bytes, for example, the header has 118 and the padding is 58.
    EXPECT_EQ(bytes.substr(10, header),
              std::string("{'descr': '<f8', 'fortran_order': False, 'shape': (1, 2), }") +
                  std::string(header - 59 - 1, ' ') + "\n");
    EXPECT_EQ(bytes.size(), 10 + header + 16);
    // 1.5 is 0x3FF8000000000000, so in little-endian order its last two bytes are F8 and 3F.
    EXPECT_EQ(bytes.substr(10 + header, 8), std::string("\0\0\0\0\0\0\xF8\x3F", 8));
    EXPECT_EQ(NpyInt8({1, -1, 0, 1}, 2, 2).substr(10, 24), "{'descr': '|i1', 'fortra");
}

// NumPy (python3-numpy) reads every value of every map back exactly.
TEST(RunnerMaps, NumpyReadsEveryValueBack) {
    const char* python = "/usr/bin/python3";
    // A non-zero status means that Python or its numpy module cannot be loaded, and the test is
    // skipped rather than failed.
    if (std::system((std::string(python) + " -c 'import numpy' 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "python3-numpy is not installed";
    }
    const TRunParameters parameters = Parameters({"23", "10", "0.2", "2", "3", "-3", "40"});
    const TRealizationResult result =
        RunRealization(parameters, 4, true, nullptr, *ParseSnapshotRequests("down:0"));
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("eb-npy-" + std::to_string(getpid()));
    // The parameters and the seed 4 must match the run above, so that the numbers and the spins
    // belong to one realization.
    const TNumericMaps numbers = LatticeNumbers(parameters, 4);
    WriteRealizationMaps(folder, result, numbers);
    // Every value as a hexadecimal float (doubles) or integer (spins), one a line.
    const auto expect = [](const auto& values) {
        std::string text;
        char line[64];
        for (const auto value : values) {
            // The %a format writes a double without rounding. Spins are converted to int so that
            // they print as numbers.
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, double>) {
                std::snprintf(line, sizeof line, "%a\n", value);
            } else {
                std::snprintf(line, sizeof line, "%d\n", static_cast<int>(value));
            }
            text += line;
        }
        return text;
    };
    const std::pair<const char*, std::string> files[] = {
        {"random-fields", expect(numbers.RandomFields)},
        {"exchange-constants", expect(numbers.ExchangeConstants)},
        {"spins-hmin", expect(SpinEntriesOf(result.Maps.Map(TMapPanel::HMin)))},
        {"spins-hmax", expect(SpinEntriesOf(result.Maps.Map(TMapPanel::HMax)))},
        {"spins-down-0", expect(result.Snapshots.at(0).Spins)},
    };
    for (const auto& [name, expected] : files) {
        // The program stands inside the shell's double quotes and so must contain none itself.
        // `flatten` goes row by row, the order of the expected values.
        const std::string command =
            std::string(python) +
            " -c \"import numpy, sys\n"
            "a = numpy.load(sys.argv[1])\n"
            "assert a.shape == (23, 23), a.shape\n"
            "assert a.dtype in (numpy.float64, numpy.int8), a.dtype\n"
            "for v in a.flatten():\n"
            "    print(float(v).hex() if a.dtype == numpy.float64 else int(v))\" " +
            (folder / (std::string(name) + ".npy")).string();
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char buffer[4096];
        while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) {
            out.append(buffer, n);
        }
        // A failed assert in the Python program ends it with a non-zero status, which shows up
        // here.
        EXPECT_EQ(pclose(pipe), 0) << name;
        // Python writes 0x1.8000000000000p+1 where C writes 0x1.8p+1: compare as numbers.
        std::istringstream got(out), want(expected);
        std::string a, b;
        long lines = 0;
        while (std::getline(want, b)) {
            ASSERT_TRUE(std::getline(got, a)) << name << " ends after " << lines << " values";
            EXPECT_EQ(std::strtod(a.c_str(), nullptr), std::strtod(b.c_str(), nullptr))
                << name << " value " << lines;
            ++lines;
        }
        EXPECT_FALSE(std::getline(got, a)) << name << " has more values";
        // The count of 529 values rules out a comparison that passed because the expected text was
        // too short.
        EXPECT_EQ(lines, 23 * 23);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
