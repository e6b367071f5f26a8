// SPDX-License-Identifier: MIT
// The compact loop trace: every point reads back with the bits it was given, whatever they
// are, and a copy is a value of its own.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "looptrace.h"

namespace {

using TPoints = std::vector<TLoopPoint>;

double FromBits(std::uint64_t bits) {
    return std::bit_cast<double>(bits);
}

// The magnetization the sweep forms from a spin sum over `sites` sites.
double Magnetization(std::int64_t spinSum, std::int64_t sites) {
    return static_cast<double>(static_cast<long double>(spinSum) / static_cast<long double>(sites));
}

// An adiabatic-like branch: fields falling by small random amounts, the spin sum moving
// by avalanches of a few spins.
TPoints AdiabaticBranch(std::int64_t n, int count, unsigned seed) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> drop(0.0, 1e-5);
    std::geometric_distribution<int> avalanche(0.5);
    const std::int64_t sites = n * n;
    TPoints points;
    double field = 3.0;
    std::int64_t spinSum = sites;
    for (int k = 0; k < count; ++k) {
        points.push_back({field, Magnetization(spinSum, sites)});
        field -= drop(random);
        spinSum = std::max(-sites, spinSum - 2 * (1 + avalanche(random)));
    }
    return points;
}

// The window's steps of 0.02 from 3 to -3 on a 30 x 30 lattice.
TPoints WindowBranch() {
    TPoints points;
    std::int64_t spinSum = 900;
    for (int k = 0; k <= 300; ++k) {
        points.push_back({3.0 - 0.02 * k, Magnetization(spinSum, 900)});
        spinSum -= k % 3 == 0 ? 6 : 0;
    }
    return points;
}

// Doubles of every kind, in both places of a point.
TPoints OddDoubles() {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> values = {
        0.0,
        -0.0,
        inf,
        -inf,
        FromBits(0x7ff8'0000'0000'0000),  // quiet NaN
        FromBits(0xfff8'dead'beef'0001),  // negative quiet NaN with a payload
        FromBits(0x7ff0'0000'0000'0001),  // signalling NaN
        std::numeric_limits<double>::denorm_min(),
        -std::numeric_limits<double>::denorm_min(),
        FromBits(0x000f'ffff'ffff'ffff),  // largest denormal
        DBL_MIN,
        DBL_MAX,
        -DBL_MAX,
        1.0 / 3.0,
        0.123456789,
        1e-300,
        -1e-300,
    };
    TPoints points;
    for (std::size_t k = 0; k < values.size(); ++k) {
        for (std::size_t l = 0; l < values.size(); l += 3) {
            points.push_back({values[k], values[(k + l) % values.size()]});
        }
    }
    return points;
}

// Many points of every kind, mixed: far more than one block holds.
TPoints Mixed(std::int64_t sites, int count) {
    std::mt19937_64 random(11);
    TPoints points;
    for (int k = 0; k < count; ++k) {
        const std::uint64_t bits = random();
        switch (k % 4) {
            case 0:
                points.push_back({FromBits(bits), FromBits(random())});
                break;
            case 1:
                points.push_back(
                    {static_cast<double>(bits % 1000) / 7.0,
                     Magnetization(static_cast<std::int64_t>(bits % (2 * sites + 1)) - sites,
                                   sites)});
                break;
            default:
                points.push_back({-static_cast<double>(k) * 1e-3, Magnetization(k % 5, sites)});
        }
    }
    return points;
}

::testing::AssertionResult SameBits(const TPoints& expected, const TLoopTrace& trace) {
    if (trace.size() != expected.size() || trace.empty() != expected.empty()) {
        return ::testing::AssertionFailure()
               << "size " << trace.size() << ", expected " << expected.size();
    }
    const auto bits = [](double value) { return std::bit_cast<std::uint64_t>(value); };
    std::size_t k = 0;
    for (const TLoopPoint point : trace) {
        if (bits(point.Field) != bits(expected[k].Field) ||
            bits(point.Magnetization) != bits(expected[k].Magnetization)) {
            return ::testing::AssertionFailure()
                   << "point " << k << ": " << point.Field << ", " << point.Magnetization
                   << " read back for " << expected[k].Field << ", " << expected[k].Magnetization;
        }
        ++k;
    }
    if (!expected.empty() &&
        (bits(trace.front().Field) != bits(expected.front().Field) ||
         bits(trace.back().Magnetization) != bits(expected.back().Magnetization))) {
        return ::testing::AssertionFailure() << "front or back differs";
    }
    return ::testing::AssertionSuccess();
}

TLoopTrace TraceOf(const TPoints& points, std::int64_t sites) {
    TLoopTrace trace(sites);
    for (const TLoopPoint& point : points) {
        trace.push_back(point);
    }
    return trace;
}

struct TRoundTripCase {
    const char* Name;
    std::int64_t Sites;
    TPoints Points;
};

TEST(LoopTrace, EveryPointReadsBackBitForBit) {
    constexpr std::int64_t LargestLattice = std::int64_t{46340} * 46340;
    const TRoundTripCase cases[] = {
        {"empty", 900, {}},
        {"adiabatic branch", 4000 * 4000, AdiabaticBranch(4000, 20000, 1)},
        {"adiabatic branch, raw magnetizations", 0, AdiabaticBranch(100, 5000, 2)},
        {"window steps", 900, WindowBranch()},
        {"window steps, other site count", 901, WindowBranch()},
        {"odd doubles", 100, OddDoubles()},
        {"odd doubles, raw magnetizations", 0, OddDoubles()},
        {"sign changes",
         100,
         {{1e-300, 0.01}, {-1e-300, -0.01}, {-0.0, 0.0}, {0.0, -0.0}, {-2.5, 1}, {2.5, -1}}},
        {"huge jumps",
         LargestLattice,
         {{DBL_MAX, 1.0},
          {-DBL_MAX, -1.0},
          {DBL_MAX, Magnetization(1, LargestLattice)},
          {-DBL_MIN, Magnetization(-LargestLattice + 1, LargestLattice)},
          {std::numeric_limits<double>::infinity(), 1.0}}},
        {"spin sums too large to keep", std::int64_t{1} << 62, {{1, 1.0}, {2, -1.0}, {3, 1.0}}},
        // Products on either side of the largest sum kept (2^61), all below 2^62, where the
        // rounding changes its means (the row above lies at 2^62).
        {"spin sums beside the largest kept",
         std::int64_t{3} << 60,
         {{1, 1.0}, {2, 0.5}, {3, -0.5}, {4, -1.0}, {5, 0.25}, {6, 1.0 / 3.0}}},
        {"many blocks", 1024, Mixed(1024, 200000)},
        // Spin sums that stay, repeat their change, reverse one spin either way and skip a
        // raw magnetization between two changes.
        {"spin changes",
         100,
         {{3, Magnetization(100, 100)},
          {2.9, Magnetization(100, 100)},
          {2.8, Magnetization(98, 100)},
          {2.7, Magnetization(96, 100)},
          {2.6, Magnetization(92, 100)},
          {2.5, Magnetization(88, 100)},
          {2.4, Magnetization(86, 100)},
          {2.3, Magnetization(88, 100)},
          {2.2, Magnetization(90, 100)},
          {2.1, 1.0 / 3.0},
          {2.0, Magnetization(92, 100)},
          {1.9, Magnetization(90, 100)},
          {1.8, Magnetization(88, 100)}}},
    };
    for (const TRoundTripCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TLoopTrace trace = TraceOf(c.Points, c.Sites);
        EXPECT_TRUE(SameBits(c.Points, trace));
        const TLoopTrace copy = trace;
        EXPECT_TRUE(SameBits(c.Points, copy));
    }
}

TEST(LoopTrace, SpinSumsCostLessThanRawMagnetizations) {
    const TPoints points = AdiabaticBranch(1000, 10000, 3);
    const TLoopTrace sums = TraceOf(points, 1000 * 1000);
    const TLoopTrace raw = TraceOf(points, 0);
    EXPECT_LE(sums.CodeBytes() + 7 * points.size(), raw.CodeBytes());
    // A magnetization not of the form spinSum / sites is kept raw, and still read back.
    const TPoints thirds = {{1, 1.0 / 3.0}, {0.5, 2.0 / 3.0}, {0, -0.0}};
    const TLoopTrace mixed = TraceOf(thirds, 1000 * 1000);
    EXPECT_TRUE(SameBits(thirds, mixed));
}

TEST(LoopTrace, CopiesAndMovesAreValuesOfTheirOwn) {
    const TPoints first = Mixed(900, 30000);
    const TPoints more = AdiabaticBranch(30, 30000, 4);
    TLoopTrace original = TraceOf(first, 900);
    TLoopTrace copy = original;
    for (const TLoopPoint& point : more) {
        copy.push_back(point);
    }
    EXPECT_TRUE(SameBits(first, original));
    TPoints both = first;
    both.insert(both.end(), more.begin(), more.end());
    EXPECT_TRUE(SameBits(both, copy));
    EXPECT_FALSE(copy == original);

    TLoopTrace moved = std::move(copy);
    EXPECT_TRUE(SameBits(both, moved));
    // What a trace was moved from is empty and takes new points.
    EXPECT_TRUE(SameBits({}, copy));
    copy.push_back(more.front());
    EXPECT_TRUE(SameBits({more.front()}, copy));
    moved = std::move(original);
    EXPECT_TRUE(SameBits(first, moved));
    EXPECT_TRUE(original.empty());
    original = TraceOf(first, 900);
    copy = original;
    EXPECT_TRUE(SameBits(first, copy));
    original.push_back({1, 1});
    EXPECT_TRUE(SameBits(first, copy));
}

TEST(LoopTrace, EqualityComparesPointsAsTheyCompare) {
    // As a vector of points compares them: -0.0 equals 0.0 and a NaN equals nothing.
    EXPECT_TRUE((TLoopTrace{{0.0, 1}}) == (TLoopTrace{{-0.0, 1}}));
    EXPECT_FALSE((TLoopTrace{{1, NAN}}) == (TLoopTrace{{1, NAN}}));
    EXPECT_FALSE((TLoopTrace{{1, 2}}) == (TLoopTrace{{1, 2}, {1, 2}}));
    EXPECT_FALSE((TLoopTrace{{1, 2}, {3, 4}}) == (TLoopTrace{{1, 2}, {3, 5}}));
    // The site count is how points are kept, not what they are.
    const TPoints points = WindowBranch();
    EXPECT_TRUE(TraceOf(points, 900) == TraceOf(points, 0));
}

}  // namespace
