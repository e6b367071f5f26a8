// SPDX-License-Identifier: MIT
// The FORC estimator and its figures against closed forms: polynomials it must recover
// exactly, the general least-squares fit, hysterons (Preisach models) whose distribution
// is known, and a Gaussian Preisach distribution with the estimator's derived bias.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <stdexcept>
#include <vector>

#include "forcdistribution.h"
#include "forcfigures.h"

namespace {

using TMagnetization = std::function<double(double reversalField, double field)>;

struct TAxis {
    double First;
    double Step;
    int Count;
};

std::vector<double> Fields(const TAxis& axis) {
    std::vector<double> fields;
    for (int k = 0; k < axis.Count; ++k) {
        fields.push_back(axis.First + k * axis.Step);
    }
    return fields;
}

// Reversal curves of M on the grid, NaN below each curve's reversal field.
TForcGrid CurvesOf(const TAxis& reversal, const TAxis& field, const TMagnetization& m) {
    TForcGrid grid{Fields(reversal), Fields(field), {}};
    for (const double hr : grid.ReversalFields) {
        for (const double h : grid.Fields) {
            grid.Magnetization.push_back(h < hr ? NAN : m(hr, h));
        }
    }
    return grid;
}

double At(const TForcGrid& grid, const std::vector<double>& rho, std::size_t k, std::size_t l) {
    return rho[k * grid.Columns() + l];
}

// A hysteron reverses down when the field falls to its down field and up when the field
// rises to its up field. After saturation, down to H_r and up to H, it is down exactly
// when H_r <= down field and H < up field. `strict` takes the lattice's rule instead: a
// spin reverses only once the field has passed its threshold (H_r < down, H <= up).
struct THysteron {
    double Up;
    double Down;
    double Weight = 1;
    bool Strict = false;

    bool IsDown(double hr, double h) const {
        return Strict ? hr < Down && h <= Up : hr <= Down && h < Up;
    }
};

TMagnetization Preisach(std::vector<THysteron> hysterons) {
    return [hysterons](double hr, double h) {
        double m = 0;
        for (const THysteron& hysteron : hysterons) {
            m += hysteron.Weight * (hysteron.IsDown(hr, h) ? -1.0 : 1.0);
        }
        return m;
    };
}

TEST(ForcDistribution, RecoversTheMixedTermOfAPolynomialExactly) {
    // Dyadic fields and coefficients: every M, sum and quotient is exact, and rho is
    // -c6 / 2 = 0.75 bit for bit, in the middle and where the grid cuts the neighbourhood.
    const TMagnetization polynomial = [](double hr, double h) {
        return 3 + 2 * hr - hr * hr + 5 * h + 0.75 * h * h - 1.5 * hr * h;
    };
    // Every reversal field lies below every field: no curve misses a cell.
    const TForcGrid grid = CurvesOf({-3, 0.25, 9}, {-1, 0.5, 7}, polynomial);
    for (const int smoothing : {1, 2, 3, 5, MaxForcSmoothing}) {
        const std::vector<double> rho = ForcDistribution(grid, smoothing);
        for (std::size_t k = 0; k < grid.Rows(); ++k) {
            for (std::size_t l = 0; l < grid.Columns(); ++l) {
                const bool cornered = smoothing == 1 && (k == 0 || k + 1 == grid.Rows() || l == 0 ||
                                                         l + 1 == grid.Columns());
                if (cornered) {
                    EXPECT_TRUE(std::isnan(At(grid, rho, k, l))) << k << ", " << l;
                } else {
                    EXPECT_EQ(At(grid, rho, k, l), 0.75)
                        << "SF " << smoothing << " at " << k << ", " << l;
                }
            }
        }
    }
}

TEST(ForcDistribution, NeedsThreeRowsAndThreeColumnsOfCurves) {
    const TMagnetization m = [](double hr, double h) { return hr * h; };
    struct TCase {
        const char* Name;
        TForcGrid Grid;
        int Smoothing;
        std::vector<bool> Defined;  // row by row
    };
    TForcGrid lastCurveEmpty = CurvesOf({0, 1, 4}, {0, 1, 3}, m);
    // A reversal field above every field: the curve has no point and is no row.
    lastCurveEmpty.ReversalFields.back() = 5;
    std::fill(lastCurveEmpty.Magnetization.end() - 3, lastCurveEmpty.Magnetization.end(), NAN);
    const TCase cases[] = {
        {"two curves", CurvesOf({-1, 1, 2}, {0, 1, 5}, m), 3, std::vector<bool>(10, false)},
        {"two fields", CurvesOf({-2, 1, 5}, {0, 1, 2}, m), 3, std::vector<bool>(10, false)},
        {"SF 1 at the border",
         CurvesOf({-3, 1, 3}, {0, 1, 3}, m),
         1,
         {false, false, false, false, true, false, false, false, false}},
        {"SF 2 reaches every cell", CurvesOf({-3, 1, 3}, {0, 1, 3}, m), 2,
         std::vector<bool>(9, true)},
        // Row 2's neighbourhood has rows 1 and 2 only; row 1's has 0, 1 and 2.
        {"an empty curve",
         lastCurveEmpty,
         1,
         {false, false, false, false, true, false, false, false, false, false, false, false}},
    };
    for (const TCase& c : cases) {
        const std::vector<double> rho = ForcDistribution(c.Grid, c.Smoothing);
        ASSERT_EQ(rho.size(), c.Defined.size()) << c.Name;
        for (std::size_t cell = 0; cell < rho.size(); ++cell) {
            EXPECT_EQ(!std::isnan(rho[cell]), c.Defined[cell]) << c.Name << ", cell " << cell;
        }
    }
}

// The fit by its definition: the 6 x 6 normal equations of the least-squares
// polynomial, in offsets scaled to [-1, 1], solved by Gauss elimination with partial
// pivoting. `points` holds (u, v, M) with u, v in grid steps.
long double MixedTermByNormalEquations(const std::vector<std::array<long double, 3>>& points,
                                       int smoothing) {
    long double a[6][7] = {};
    for (const auto& [u0, v0, m] : points) {
        const long double u = u0 / smoothing, v = v0 / smoothing;
        const long double x[6] = {1, u, u * u, v, v * v, u * v};
        for (int i = 0; i < 6; ++i) {
            for (int j = 0; j < 6; ++j) {
                a[i][j] += x[i] * x[j];
            }
            a[i][6] += x[i] * m;
        }
    }
    for (int c = 0; c < 6; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 6; ++r) {
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) {
                pivot = r;
            }
        }
        std::swap(a[c], a[pivot]);
        for (int r = 0; r < 6; ++r) {
            if (r != c) {
                const long double factor = a[r][c] / a[c][c];
                for (int j = c; j < 7; ++j) {
                    a[r][j] -= factor * a[c][j];
                }
            }
        }
    }
    return a[5][6] / a[5][5] / (static_cast<long double>(smoothing) * smoothing);
}

TEST(ForcDistribution, EqualsTheLeastSquaresFitOfItsNeighbourhood) {
    // Arbitrary magnetizations on the FORC triangle, with steps of 0.3 and 0.2.
    std::mt19937 generator(2024);
    std::uniform_real_distribution<double> uniform(-1, 1);
    const TForcGrid grid = CurvesOf({-1.5, 0.3, 9}, {-1.6, 0.2, 14},
                                    [&](double, double) { return uniform(generator); });
    for (const int smoothing : {1, 2, 3}) {
        const std::vector<double> rho = ForcDistribution(grid, smoothing);
        int compared = 0;
        for (int k = 0; k < static_cast<int>(grid.Rows()); ++k) {
            for (int l = 0; l < static_cast<int>(grid.Columns()); ++l) {
                const double m = grid.Magnetization[k * grid.Columns() + l];
                if (std::isnan(m) || std::isnan(At(grid, rho, k, l))) {
                    continue;
                }
                // The neighbourhood: cells of the grid, and below a curve's first point
                // that point's value.
                std::vector<std::array<long double, 3>> points;
                for (int r = std::max(0, k - smoothing);
                     r <= std::min<int>(grid.Rows() - 1, k + smoothing); ++r) {
                    const double* row = &grid.Magnetization[r * grid.Columns()];
                    const double* first = std::find_if(row, row + grid.Columns(),
                                                       [](double x) { return !std::isnan(x); });
                    for (int c = std::max(0, l - smoothing);
                         c <= std::min<int>(grid.Columns() - 1, l + smoothing); ++c) {
                        points.push_back({static_cast<long double>(r - k),
                                          static_cast<long double>(c - l),
                                          std::isnan(row[c]) ? *first : row[c]});
                    }
                }
                const long double expected =
                    -MixedTermByNormalEquations(points, smoothing) / (2 * 0.3L * 0.2L);
                EXPECT_NEAR(At(grid, rho, k, l), expected, 1e-11 * std::fabs(expected))
                    << "SF " << smoothing << " at " << k << ", " << l;
                ++compared;
            }
        }
        EXPECT_GT(compared, 30);
    }
}

TEST(ForcDistribution, HysteronsGiveTheirWeightAtTheirSwitchingFieldsAndZeroElsewhere) {
    // rho of a hysteron is its weight times delta(H_r - down) delta(H - up). The estimate
    // is exactly 0 wherever the neighbourhood does not hold both of its steps (also along
    // the H = H_r edge, where the descending branch's jump shows in every curve), positive
    // where it does, and sums to the weight.
    struct TCase {
        const char* Name;
        std::vector<THysteron> Hysterons;
    };
    const TCase cases[] = {
        {"square loop", {{4, -4, 1, true}}},
        {"between grid points", {{1.1, -2.35}}},
        {"pinned and free", {{0.6, -1.7, 0.25}, {2.05, -0.35, 0.75}}},
    };
    const TAxis reversal{-6, 0.25, 33}, field{-6, 0.2, 61};
    const int smoothing = 3;
    for (const TCase& c : cases) {
        const TForcGrid grid = CurvesOf(reversal, field, Preisach(c.Hysterons));
        const std::vector<double> rho = ForcDistribution(grid, smoothing);
        // Within SF cells of the last field below the step, on each axis.
        const auto near = [&](double value, const std::vector<double>& fields, std::size_t index,
                              bool strict) {
            std::size_t last = 0;
            while (last + 1 < fields.size() &&
                   (strict ? fields[last + 1] < value : fields[last + 1] <= value)) {
                ++last;
            }
            return index + smoothing > last && index <= last + smoothing;
        };
        long double total = 0;
        for (std::size_t k = 0; k < grid.Rows(); ++k) {
            for (std::size_t l = 0; l < grid.Columns(); ++l) {
                const double value = At(grid, rho, k, l);
                if (std::isnan(value)) {
                    continue;
                }
                bool inside = false;
                for (const THysteron& h : c.Hysterons) {
                    inside = inside || (near(h.Down, grid.ReversalFields, k, h.Strict) &&
                                        near(h.Up, grid.Fields, l, !h.Strict));
                }
                if (inside) {
                    EXPECT_GT(value, 0) << c.Name << " at " << k << ", " << l;
                } else {
                    EXPECT_EQ(value, 0) << c.Name << " at " << k << ", " << l;
                }
                total += value;
            }
        }
        double weight = 0;
        for (const THysteron& h : c.Hysterons) {
            weight += h.Weight;
        }
        EXPECT_NEAR(static_cast<double>(total * 0.25L * 0.2L), weight, 1e-12) << c.Name;
    }
}

// A Gaussian Preisach distribution: switching fields up and down independent and
// normal with deviation sigma, rho(H_r, H) = g(H - up0) g(H_r - down0), and
// M = 1 - 2 P(down >= H_r) P(up > H).
struct TGaussianPreisach {
    double Up0, Down0, Sigma;

    double Density(double hr, double h) const { return G(h - Up0) * G(hr - Down0); }
    double Magnetization(double hr, double h) const {
        return 1 - 2 * Tail(hr - Down0) * Tail(h - Up0);
    }
    double G(double x) const {
        return std::exp(-x * x / (2 * Sigma * Sigma)) / (Sigma * std::sqrt(2 * M_PI));
    }
    double Tail(double x) const { return std::erfc(x / (Sigma * std::sqrt(2.0))) / 2; }
};

// Sum of u^4 over sum of u^2 for u = -SF .. SF.
double MomentRatio(int smoothing) {
    return (3.0 * smoothing * smoothing + 3.0 * smoothing - 1) / 5;
}

TEST(ForcDistribution, RecoversAGaussianPreisachDistributionWithinItsSmoothingBias) {
    // Where the neighbourhood is whole, the fit's mixed term is
    //     sum(u v M) / (sum u^2)^2 = M_rh + R/6 (dhr^2 d^4M/dH_r^3 dH + dh^2 d^4M/dH_r dH^3) + ...
    // with R = sum u^4 / sum u^2, so the estimate is rho + R/6 (dhr^2 rho_rr + dh^2 rho_hh).
    // For the Gaussian |rho_rr| <= rho_max / sigma^2, which bounds the error by
    // R (dhr^2 + dh^2) / (6 sigma^2) rho_max; the terms of fourth order in the steps add
    // under a tenth of it here. The peak lies 4.5 sigma from every border, and rho is
    // 1e-4 of its peak where the distribution comes closest to the H = H_r edge.
    const TGaussianPreisach model{1.4, -1.0, 0.4};
    const TAxis reversal{-2.8, 0.04, 91}, field{-0.4, 0.05, 73};
    const TForcGrid grid =
        CurvesOf(reversal, field, [&](double hr, double h) { return model.Magnetization(hr, h); });
    const int smoothing = 3;
    const std::vector<double> rho = ForcDistribution(grid, smoothing);
    const double peak = model.Density(model.Down0, model.Up0);
    const double bound = MomentRatio(smoothing) * (0.04 * 0.04 + 0.05 * 0.05) /
                         (6 * model.Sigma * model.Sigma) * peak;
    double largest = 0;
    for (std::size_t k = 0; k < grid.Rows(); ++k) {
        for (std::size_t l = 0; l < grid.Columns(); ++l) {
            const double value = At(grid, rho, k, l);
            if (!std::isnan(value)) {
                largest = std::max(largest, std::fabs(value - model.Density(grid.ReversalFields[k],
                                                                            grid.Fields[l])));
            }
        }
    }
    EXPECT_LE(largest, 1.1 * bound);
    // The bound is tight: the estimate flattens the peak by about that much.
    EXPECT_GE(largest, 0.8 * bound);
}

TEST(ForcFigures, OfAGaussianPreisachDistribution) {
    // The peak lies on a grid point: H_c = 1.2, H_u = 0.2. The estimate is the Gaussian
    // widened by its smoothing bias (variance + R dhr^2 / 3 along H_r, R dh^2 / 3 along
    // H), so the profile along H_u has the deviation s with
    // 1 / s^2 = 1 / sigma_r^2 + 1 / sigma_h^2 and the width 2 sqrt(2 ln 2) s. Linear
    // interpolation between curves 0.04 apart moves each crossing by about
    // 0.04 dhr^2 / s = 2e-4.
    const TGaussianPreisach model{1.4, -1.0, 0.4};
    const TForcGrid grid = CurvesOf({-2.8, 0.04, 91}, {-0.4, 0.05, 73}, [&](double hr, double h) {
        return model.Magnetization(hr, h);
    });
    const int smoothing = 3;
    const TForcFigures figures = ComputeForcFigures(grid, ForcDistribution(grid, smoothing));
    ASSERT_TRUE(figures.PeakHc && figures.PeakHu && figures.HuWidth && figures.CentreHu);
    EXPECT_NEAR(*figures.PeakHc, 1.2, 1e-12);
    EXPECT_NEAR(*figures.PeakHu, 0.2, 1e-12);
    const double r = MomentRatio(smoothing), variance = model.Sigma * model.Sigma;
    const double s =
        1 / std::sqrt(1 / (variance + r * 0.04 * 0.04 / 3) + 1 / (variance + r * 0.05 * 0.05 / 3));
    EXPECT_NEAR(*figures.HuWidth, 2 * std::sqrt(2 * std::log(2.0)) * s, 1e-3);
    // The points above a tenth of the peak lie symmetrically around it.
    EXPECT_NEAR(*figures.CentreHc, 1.2, 1e-9);
    EXPECT_NEAR(*figures.CentreHu, 0.2, 1e-9);
}

TEST(ForcFigures, OfHysteronsWithinTheGridResolution) {
    // The estimate of a hysteron is a product of two bumps, each symmetric about the
    // middle of its step between two grid points: the centre lies within half a step of
    // each switching field, (dhr + dh) / 4 in H_c and H_u; the peak is the first of the
    // equal values around it, within a step of each, (dhr + dh) / 2.
    struct TCase {
        const char* Name;
        THysteron Hysteron;
    };
    const TCase cases[] = {
        {"square loop of a clean lattice", {4, -4, 1, true}},
        {"biased by -1.5", {2.5, -5.5}},
        {"biased by +0.7, off the grid", {4.73, -3.33}},
        {"narrow, biased by -2.2", {-1.1, -3.3, 1, true}},
    };
    const double dhr = 0.25, dh = 0.2;
    for (const TCase& c : cases) {
        const TForcGrid grid = CurvesOf({-7, dhr, 41}, {-7, dh, 81}, Preisach({c.Hysteron}));
        const TForcFigures figures = ComputeForcFigures(grid, ForcDistribution(grid, 3));
        const double hc = (c.Hysteron.Up - c.Hysteron.Down) / 2;
        const double hu = (c.Hysteron.Up + c.Hysteron.Down) / 2;
        ASSERT_TRUE(figures.PeakHc && figures.CentreHu) << c.Name;
        EXPECT_NEAR(*figures.PeakHc, hc, (dhr + dh) / 2) << c.Name;
        EXPECT_NEAR(*figures.PeakHu, hu, (dhr + dh) / 2) << c.Name;
        // Switching fields on grid points reach the bound.
        EXPECT_NEAR(*figures.CentreHc, hc, (dhr + dh) / 4 + 1e-12) << c.Name;
        EXPECT_NEAR(*figures.CentreHu, hu, (dhr + dh) / 4 + 1e-12) << c.Name;
        // The bump along H_u is a few smoothing neighbourhoods wide.
        ASSERT_TRUE(figures.HuWidth) << c.Name;
        EXPECT_GT(*figures.HuWidth, dhr) << c.Name;
        EXPECT_LT(*figures.HuWidth, (2 * 3 + 1) * dhr) << c.Name;
    }
}

TEST(ForcFigures, EmptyWhereTheirDefinitionGivesNothing) {
    const TAxis reversal{-7, 0.25, 41}, field{-7, 0.2, 81};
    // No positive rho: no figure.
    const TForcGrid flat = CurvesOf(reversal, field, [](double, double) { return 1.0; });
    const TForcFigures none = ComputeForcFigures(flat, ForcDistribution(flat, 3));
    EXPECT_FALSE(none.PeakHc || none.PeakHu || none.PeakRho || none.HuWidth || none.CentreHu);
    // A hysteron on the last curve: the profile along H_u leaves the grid before it
    // falls to half the peak, so the width is empty while the rest is there.
    const TForcGrid edge = CurvesOf(reversal, field, Preisach({{8, 2.5}}));
    const TForcFigures cut = ComputeForcFigures(edge, ForcDistribution(edge, 3));
    EXPECT_TRUE(cut.PeakHc && cut.CentreHu);
    EXPECT_FALSE(cut.HuWidth);
}

TEST(ForcDistribution, RefusesMalformedGrids) {
    const TForcGrid good =
        CurvesOf({0, 1, 4}, {0, 1, 4}, [](double hr, double h) { return hr * h; });
    TForcGrid shortValues = good;
    shortValues.Magnetization.pop_back();
    TForcGrid falling = good;
    std::swap(falling.Fields[1], falling.Fields[2]);
    TForcGrid repeated = good;
    repeated.ReversalFields[2] = repeated.ReversalFields[1];
    TForcGrid hole = good;
    hole.Magnetization[1 * 4 + 3] = NAN;  // curve 1 starts at column 1
    const std::pair<const TForcGrid*, int> cases[] = {
        {&shortValues, 3}, {&falling, 3}, {&repeated, 3},
        {&hole, 3},        {&good, 0},    {&good, MaxForcSmoothing + 1},
    };
    for (const auto& [grid, smoothing] : cases) {
        EXPECT_THROW(ForcDistribution(*grid, smoothing), std::invalid_argument)
            << &grid - &cases[0].first;
    }
    EXPECT_NO_THROW(ForcDistribution(good, 3));
}

}  // namespace
