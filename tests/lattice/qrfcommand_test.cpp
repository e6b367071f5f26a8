// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>

#include "commands.h"
#include "latticefixture.h"
#include "normaldeviate.h"
#include "recordingwindow.h"

namespace {

// Tests the command that fills the random field map with normal deviates. Size first runs the
// exchange command, which sets the lattice size and seeds the shared generator, and Run then draws
// from where that command stopped. One deviate is drawn for each generated site, and the last row
// and column repeat the first. Expected values come from a replica generator taken through the
// same draws, and the final test checks the statistics of a large lattice.
struct TQrf {
    std::unique_ptr<TLatticeState> State = FreshLattice();
    TRecordingWindow Window;
    TUniformGenerator Generator;

    // Sizes the lattice the way the exchange command does.
    void Size(int n, std::uint32_t seed = 99) {
        Window.SetText(TParameter::LatticeSize, std::to_string(n));
        RunLeeCommand(*State, Window, Generator, seed);
        Window.Log.clear();
    }
    std::string Run() {
        return ErrorOf([&] { RunQrfCommand(*State, Window, Generator); });
    }
};

TEST(QrfCommand, BeforeAnyExchangeCommandOnlyClearsTheHMaxPanel) {
    TQrf qrf;
    // With a lattice size of 0 the command stops after clearing its panel, so a field already in
    // the state stays.
    qrf.State->RandomField(1, 1) = 3.0;
    ASSERT_EQ(qrf.Run(), "");
    EXPECT_EQ(qrf.Window.Log, std::vector<std::string>{"ClearPanel Shape2"});
    EXPECT_EQ(qrf.State->RandomField(1, 1), 3.0);
}

TEST(QrfCommand, DrawsPolarDeviatesFromTheSeededSequence) {
    TQrf qrf;
    qrf.Size(4, 2024);
    qrf.Window.SetText(TParameter::StandardDeviation, "1.5");
    ASSERT_EQ(qrf.Run(), "");

    TUniformGenerator replica;
    replica.Seed(2024);
    for (int k = 0; k < 9; ++k)
        replica.NextUniform();  // the exchange command's draws
    // The replica must visit the sites in the command's row order, since each deviate moves the
    // sequence on.
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) {
            EXPECT_EQ(qrf.State->RandomField(i, j),
                      static_cast<double>(NormalDeviate(replica, 0.0L, 1.5L)));
        }
    }
    for (int k = 1; k <= 4; ++k) {
        // Index 4 maps back to 1, so row 4 repeats row 1, column 4 repeats column 1, and (4, 4)
        // equals (1, 1).
        EXPECT_EQ(qrf.State->RandomField(4, k), qrf.State->RandomField(1, k == 4 ? 1 : k));
        EXPECT_EQ(qrf.State->RandomField(k, 4), qrf.State->RandomField(k == 4 ? 1 : k, 1));
    }
    EXPECT_EQ(qrf.Window.Count("ReadReal Edit2"), 9);
}

TEST(QrfCommand, TwoByTwoSharesOneDeviate) {
    TQrf qrf;
    qrf.Size(2);
    ASSERT_EQ(qrf.Run(), "");
    EXPECT_NE(qrf.State->RandomField(1, 1), 0.0);
    for (auto [i, j] : {std::pair{1, 2}, {2, 1}, {2, 2}}) {
        EXPECT_EQ(qrf.State->RandomField(i, j), qrf.State->RandomField(1, 1));
    }
}

TEST(QrfCommand, StandardDeviationScalesAndItsSignFlipsTheDeviates) {
    auto fieldsFor = [](const std::string& sd) {
        TQrf qrf;
        qrf.Size(5, 7);
        qrf.Window.SetText(TParameter::StandardDeviation, sd);
        EXPECT_EQ(qrf.Run(), "");
        return std::move(qrf.State);
    };
    const auto positive = fieldsFor("2");
    const auto negative = fieldsFor("-2");
    const auto zero = fieldsFor("0");
    for (int i = 1; i <= 5; ++i) {
        for (int j = 1; j <= 5; ++j) {
            // Equal seeds give equal deviates, so with mean 0 a changed sign negates each field
            // exactly.
            EXPECT_EQ(negative->RandomField(i, j), -positive->RandomField(i, j));
            EXPECT_EQ(zero->RandomField(i, j), 0.0);
        }
    }
}

TEST(QrfCommand, RepeatedRunsContinueTheSequence) {
    TQrf qrf;
    qrf.Size(3);
    ASSERT_EQ(qrf.Run(), "");
    const double first = qrf.State->RandomField(1, 1);
    ASSERT_EQ(qrf.Run(), "");
    // The field command does not reseed, so the second run uses later numbers.
    EXPECT_NE(qrf.State->RandomField(1, 1), first);
}

TEST(QrfCommand, UsesTheExchangeCommandsSizeNotTheBox) {
    TQrf qrf;
    qrf.Size(3);
    qrf.Window.SetText(TParameter::LatticeSize, "5");
    ASSERT_EQ(qrf.Run(), "");
    // Size 3 has 2 x 2 = 4 generated sites and one read for each; size 5 would give 16.
    EXPECT_EQ(qrf.Window.Count("ReadReal Edit2"), 4);
    EXPECT_EQ(qrf.State->RandomField(4, 4), 0.0);
}

TEST(QrfCommand, BadDeviationLeavesZeroFields) {
    TQrf qrf;
    qrf.Size(4);
    ASSERT_EQ(qrf.Run(), "");
    qrf.Window.SetText(TParameter::StandardDeviation, "two");
    EXPECT_EQ(qrf.Run(), "'two' is not a valid floating point value");
    for (int i = 1; i <= 4; ++i) {
        for (int j = 1; j <= 4; ++j) {
            // The first run left deviates here. The failing run zeroes the fields before it reads
            // the deviation.
            EXPECT_EQ(qrf.State->RandomField(i, j), 0.0);
        }
    }
    EXPECT_EQ(qrf.Window.Count("ClearPanel Shape2"), 2);
}

TEST(QrfCommand, FieldsHaveMeanZeroAndTheGivenDeviation) {
    TQrf qrf;
    qrf.Size(300, 31337);
    qrf.Window.SetText(TParameter::StandardDeviation, "2");
    ASSERT_EQ(qrf.Run(), "");
    // The 299 x 299 generated sites are independent deviates.
    const int count = 299 * 299;
    double sum = 0.0;
    double squares = 0.0;
    for (int i = 1; i <= 299; ++i) {
        for (int j = 1; j <= 299; ++j) {
            sum += qrf.State->RandomField(i, j);
            squares += qrf.State->RandomField(i, j) * qrf.State->RandomField(i, j);
        }
    }
    const double mean = sum / count;
    const double deviation = std::sqrt(squares / count - mean * mean);
    // Five standard errors: the mean's is 2 / sqrt(count), the deviation's about
    // 2 / sqrt(2 count).
    EXPECT_NEAR(mean, 0.0, 5 * 2.0 / std::sqrt(count));
    // With 89401 sites the limits are about 0.033 for the mean and 0.024 for the deviation, and
    // the fixed seed keeps the result the same on each run.
    EXPECT_NEAR(deviation, 2.0, 5 * 2.0 / std::sqrt(2.0 * count));
}

}  // namespace
