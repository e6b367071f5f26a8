// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "thresholdsearch.h"

namespace {

// The sign of the local field a visit stores: (E + R) + H at extended precision,
// rounded to double, exactly as the visiting engine forms it.
TFieldSign StoredSign(double e, double r, double h) {
    return SignOf(static_cast<double>(static_cast<long double>(e) + r + h));
}

double NextDouble(double d, double toward) {
    return std::nextafter(d, toward);
}

// Exchange fields, random fields and applied fields that put the crossing on, next
// to and far from doubles, down to the denormals.
struct TValues {
    std::mt19937_64 Random{3};
    double Any() {
        switch (Random() % 7) {
            case 0:
                return static_cast<double>(static_cast<int>(Random() % 25) - 12) / 4.0;
            case 1:
                return std::ldexp(
                    static_cast<double>(static_cast<std::int64_t>(Random() % 2000001) - 1000000),
                    -static_cast<int>(Random() % 1100));
            case 2:
                return std::ldexp(1.0, static_cast<int>(Random() % 400) - 1074) *
                       (Random() % 2 ? 1 : -1);
            case 3:
                return std::normal_distribution<double>(0, 2)(Random);
            case 4:
                return std::normal_distribution<double>(0, 1e-16)(Random);
            default:
                return std::ldexp(static_cast<double>(Random() % 4096), -60) *
                       (Random() % 2 ? 1 : -1);
        }
    }
};

TEST(ThresholdSearch, SignAtTheCrossingIsTheStoredSign) {
    TValues values;
    for (int k = 0; k < 2000000; ++k) {
        const double e = values.Any();
        const double r = values.Any();
        double h = values.Any();
        switch (values.Random() % 4) {
            case 0:  // on the crossing, as near as a double gets
                h = -static_cast<double>(static_cast<long double>(e) + r);
                break;
            case 1:
                h = NextDouble(-static_cast<double>(static_cast<long double>(e) + r), INFINITY);
                break;
            case 2:
                h = NextDouble(-static_cast<double>(static_cast<long double>(e) + r), -INFINITY);
                break;
            default:
                break;
        }
        const TCrossing crossing = CrossingOf(static_cast<long double>(e) + r);
        ASSERT_EQ(crossing.SignAt(h), StoredSign(e, r, h)) << e << " " << r << " " << h;
    }
}

// The fields of a branch by the command's recurrence.
std::vector<double> Fields(double from, double step, int count, bool descending) {
    std::vector<double> fields;
    double h = from;
    for (int k = 0; k < count; ++k) {
        fields.push_back(h);
        h = static_cast<double>(descending ? static_cast<long double>(h) - step
                                           : static_cast<long double>(h) + step);
    }
    return fields;
}

TEST(ThresholdSearch, FirstChangeIsTheFirstStepOfAnotherSign) {
    TValues values;
    std::mt19937 random(5);
    for (const bool descending : {true, false}) {
        const TSweepBranch branch = descending ? TSweepBranch::Descending : TSweepBranch::Ascending;
        for (const auto& [limit, count] : {std::pair{3.0, 301}, {2.0, 17}, {2.0, 9}, {1.0, 3}}) {
            const double step = 2 * limit / (count - 1);
            const std::vector<double> fields =
                Fields(descending ? limit : -limit, step, count, descending);
            const TThresholdSearch search(branch, fields, step);
            for (int k = 0; k < 20000; ++k) {
                // Exchange and random fields whose crossing lies in or near the branch,
                // now and then on one of its fields.
                double e = static_cast<double>(static_cast<int>(random() % 9) - 4) *
                           (random() % 2 ? 1 : 0.5);
                double r = values.Any();
                if (random() % 3 == 0) {
                    r = -e - fields[random() % fields.size()];
                }
                const long double a = static_cast<long double>(e) + r;
                const TCrossing crossing = CrossingOf(a);
                const auto from = static_cast<std::uint32_t>(random() % fields.size());
                const TFieldSign sign = StoredSign(e, r, fields[from]);
                std::uint32_t expected = from + 1;
                while (expected < fields.size() && StoredSign(e, r, fields[expected]) == sign) {
                    ++expected;
                }
                ASSERT_EQ(search.FirstChange(crossing, sign, from), expected)
                    << e << " " << r << " from " << from << " of " << fields.size();
            }
        }
    }
}

}  // namespace
