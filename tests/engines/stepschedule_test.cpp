// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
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
        schedule.RebuildTree();
        for (std::uint32_t step = 0; step < steps; ++step) {
            std::vector<std::size_t> due;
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
            // Reschedule some sites later or earlier, none at or before this step, half
            // of them setting their node's minimum at once.
            for (int k = 0; k < 10; ++k) {
                const std::size_t rank = random() % count;
                const std::uint32_t later = step + 1 + random() % 8;
                if (k % 2 == 0) {
                    schedule.Reschedule(rank, later, schedule.Payload(rank));
                } else {
                    schedule.RescheduleSettingNode(rank, later, schedule.Payload(rank));
                }
                model[rank] = later;
            }
        }
    }
}

// Taken a range at a time, as the banded sweep takes them: for each step the ranges in
// order, and now and then the whole lattice at once, on trees of one to five levels.
TEST(StepSchedule, TakesTheDueSitesOfARange) {
    std::mt19937 random(5);
    for (const std::size_t count : {40u, 5000u, 70000u, 1100000u}) {
        TStepSchedule schedule(count);
        std::vector<std::uint32_t> model(count, TStepSchedule::Never);
        const std::uint32_t steps = 12;
        for (std::size_t rank = 0; rank < count; ++rank) {
            const std::uint32_t step = random() % 3 == 0 ? TStepSchedule::Never : random() % steps;
            schedule.Set(rank, step, 0);
            model[rank] = step;
        }
        schedule.RebuildTree();
        const std::size_t band = 64 * (1 + random() % (count / 64 + 1));
        for (std::uint32_t step = 0; step < steps; ++step) {
            const bool whole = step % 4 == 3;
            for (std::size_t first = 0; first < count; first += whole ? count : band) {
                const std::size_t end = whole ? count : std::min(first + band, count);
                std::vector<std::uint32_t> due;
                schedule.TakeDueIn(step, first, end,
                                   [&](std::uint32_t rank) { due.push_back(rank); });
                std::vector<std::uint32_t> expected;
                for (std::size_t rank = first; rank < end; ++rank) {
                    if (model[rank] == step) {
                        expected.push_back(static_cast<std::uint32_t>(rank));
                        model[rank] = TStepSchedule::Never;
                    }
                }
                ASSERT_EQ(due, expected) << count << " sites, step " << step << ", from " << first;
                // Sites of the range just taken move to later steps.
                for (int k = 0; k < 5; ++k) {
                    const std::size_t rank = first + random() % (end - first);
                    const std::uint32_t later = step + 1 + random() % 6;
                    if (k % 2 == 0) {
                        schedule.Reschedule(rank, later, 0);
                    } else {
                        schedule.RescheduleSettingNode(rank, later, 0);
                    }
                    model[rank] = later;
                }
            }
        }
    }
}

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
