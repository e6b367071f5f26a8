// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "stepschedule.h"

namespace {

// Against a plain array: sites are set, rescheduled earlier and later, and the due
// ones are taken out step by step, as the event-driven engine does.
TEST(StepSchedule, FindsExactlyTheDueSitesInOrder) {
    std::mt19937 random(11);
    for (const std::size_t count : {1u, 5u, 16u, 17u, 256u, 257u, 5000u}) {
        TStepSchedule schedule(count);
        std::vector<std::uint32_t> model(count, TStepSchedule::Never);
        const std::uint32_t steps = 60;
        for (std::size_t rank = 0; rank < count; ++rank) {
            const std::uint32_t step = random() % 4 == 0 ? TStepSchedule::Never : random() % steps;
            schedule.Set(rank, step, static_cast<std::uint8_t>(rank));
            model[rank] = step;
        }
        // The initial steps are all set first and the tree is built once for them; from here on
        // Reschedule and the Set in the callback must keep the queries right without another
        // rebuild.
        schedule.RebuildTree();
        for (std::uint32_t step = 0; step < steps; ++step) {
            std::vector<std::size_t> due;
            // The callback takes each due site out while the walk is still going on; the model
            // does the same in its own loop below.
            schedule.ForEachDue(step, [&](std::size_t rank) {
                due.push_back(rank);
                EXPECT_EQ(schedule.Payload(rank), static_cast<std::uint8_t>(rank));
                schedule.Set(rank, TStepSchedule::Never, schedule.Payload(rank));
            });
            std::vector<std::size_t> expected;
            for (std::size_t rank = 0; rank < count; ++rank) {
                if (model[rank] == step) {
                    expected.push_back(rank);
                    model[rank] = TStepSchedule::Never;
                }
            }
            ASSERT_EQ(due, expected) << count << " sites, step " << step;
            // Reschedule some sites later or earlier, none at or before this step.
            for (int k = 0; k < 10; ++k) {
                const std::size_t rank = random() % count;
                // This lies from step + 1 to step + 8, so at step 59 a site may move to 67, which
                // the loop does not reach. A rank drawn twice keeps its last step in both.
                const std::uint32_t later = step + 1 + random() % 8;
                schedule.Reschedule(rank, later, schedule.Payload(rank));
                model[rank] = later;
            }
        }
    }
}

// 0x11 with 0xE0 added is 0xF1, and clearing 0x01 leaves 0xF0. Site 3 must still be found at step
// 7 through the tree built before the bits changed, and the 39 sites that were not set must not be
// reported.
TEST(StepSchedule, PayloadBitsLeaveTheStepAlone) {
    TStepSchedule schedule(40);
    schedule.Set(3, 7, 0x11);
    schedule.RebuildTree();
    schedule.AddPayloadBits(3, 0xE0);
    schedule.ClearPayloadBits(3, 0x01);
    EXPECT_EQ(schedule.Step(3), 7u);
    EXPECT_EQ(schedule.Payload(3), 0xF0);
    int due = 0;
    schedule.ForEachDue(7, [&](std::size_t rank) {
        ++due;
        schedule.Set(rank, TStepSchedule::Never, 0);
    });
    EXPECT_EQ(due, 1);
}

}  // namespace
