// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>

#include "checkedarith.h"
#include "progressline.h"
#include "sweptsteps.h"
#include "unitrunner.h"

namespace {

using namespace std::chrono_literals;

// Tests the running of numbered units on one and on three threads, the queue that hands the units
// out, and the progress text on stderr. The run tests give RunUnits a queue and callbacks, then
// check the counts that Finished gathered and the returned outcome. Marked puts the unit's number
// in the first figure, so a result delivered under another unit shows. Both run tests close their
// queue, beforehand or from Poll, because an empty queue reports its end only once closed or asked
// to stop.
TRealizationResult Marked(long long unit) {
    TRealizationResult result;
    result.Figures[0] = static_cast<double>(unit);
    return result;
}

// As on an MPI rank: units arrive in batches while the threads run, then the queue closes.
TEST(RunUnits, RunsUnitsThatArriveWhileRunningEachOnce) {
    for (const int threads : {1, 3}) {
        TUnitQueue queue;
        long long next = 0;
        std::map<long long, int> finished;
        TUnitWork work;
        work.Compute = Marked;
        // Changes the map without a lock, so the test relies on RunUnits not making two of these
        // calls at once.
        work.Finished = [&](long long unit, TRealizationResult&& result) {
            EXPECT_EQ(result.Figures[0], static_cast<double>(unit));
            ++finished[unit];
        };
        work.Poll = [&] {
            // Ten calls add the pairs from 0 and 1 up to 18 and 19; the eleventh finds next at 20
            // and closes the queue.
            if (next < 20) {
                queue.Add({next, next + 1});
                next += 2;
            } else {
                queue.Close();
            }
        };
        const TUnitRunOutcome outcome = RunUnits(queue, threads, work, nullptr, 1ms);
        EXPECT_FALSE(!outcome.Failures.empty() || outcome.Stopped);
        ASSERT_EQ(finished.size(), 20u) << threads << " threads";
        for (const auto& [unit, count] : finished) {
            EXPECT_EQ(count, 1) << "unit " << unit;
        }
    }
}

TEST(RunUnits, FailedUnitsAreReportedInOrderAndTheOthersStillRun) {
    for (const int threads : {1, 3}) {
        TUnitQueue queue;
        queue.Add({0, 1, 2, 3, 4, 5});
        queue.Close();
        std::map<long long, int> finished;
        TUnitWork work;
        work.Compute = [](long long unit) {
            // With three threads unit 4 may fail before unit 2, yet Failures must list 2 first.
            if (unit == 4 || unit == 2) {
                throw CommandError("Floating point overflow");
            }
            return Marked(unit);
        };
        work.Finished = [&](long long unit, TRealizationResult&&) { ++finished[unit]; };
        const TUnitRunOutcome outcome = RunUnits(queue, threads, work, nullptr, 1ms);
        ASSERT_EQ(outcome.Failures.size(), 2u) << threads << " threads";
        EXPECT_EQ(outcome.Failures[0].Unit, 2);
        EXPECT_EQ(outcome.Failures[1].Unit, 4);
        EXPECT_EQ(outcome.Failures[0].Message, "Floating point overflow.");
        EXPECT_EQ(finished, (std::map<long long, int>{{0, 1}, {1, 1}, {3, 1}, {5, 1}}));
    }
}

TEST(UnitQueue, HandsOutInOrderAndEndsWhenClosedAndEmpty) {
    TUnitQueue queue;
    queue.Add({7, 8, 9});
    EXPECT_EQ(queue.TakeNow(2), (std::vector<long long>{7, 8}));
    EXPECT_EQ(queue.Waiting(), 1u);
    queue.Close();
    // A stop condition that stays false, so the nullopt below can come only from the queue being
    // closed and empty.
    const auto never = [] { return false; };
    EXPECT_EQ(queue.Take(never), 9);
    EXPECT_EQ(queue.Take(never), std::nullopt);
    EXPECT_TRUE(queue.TakeNow(4).empty());
    // An open, empty queue gives nothing once asked to stop.
    TUnitQueue open;
    EXPECT_EQ(open.Take([] { return true; }), std::nullopt);
}

}  // namespace

namespace {

TEST(ProgressLine, WithoutATerminalWritesALineEachIntervalAndAtTheEnd) {
    if (isatty(STDERR_FILENO) != 0) {
        GTEST_SKIP() << "stderr is a terminal";
    }
    testing::internal::CaptureStderr();
    {
        TProgressLine quiet(4, 0, false, 0, 0ms);
        quiet.Update(1);
        quiet.Finish(4);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    testing::internal::CaptureStderr();
    // One of the four units counts as done at the start and each has 100 steps, so the three left
    // make 300, of which 150 are the 50.0% expected below. The zero interval lets updates that
    // follow at once still write their lines.
    TProgressLine progress(4, 1, true, 100, 0ms);
    progress.Update(1);
    SweptFieldSteps() += 150;  // half of the three units still to run
    progress.Update(2);
    progress.Finish(4);
    const std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_NE(lines.find("exchange-bias-run: 1/4 realizations, 0 s elapsed, 0.0% of the field "
                         "steps, remaining time not yet known\n"),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("2/4 realizations, 0 s elapsed, 50.0% of the field steps, 0 s "
                         "remaining\n"),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("4/4 realizations"), std::string::npos) << lines;
}

}  // namespace
