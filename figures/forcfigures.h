// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <vector>

#include "forcdistribution.h"

// The share of the peak above which a point counts towards the centre of the
// distribution: points with rho <= 0 are no density of switching fields, and weak points
// far from the peak carry mostly noise on long lever arms, while every feature of at
// least a tenth of the peak (a second group of switching fields) still counts.
inline constexpr double ForcCentreFraction = 0.1;

// The figures a reader takes from a FORC distribution, in the coordinates
// H_c = (H - H_r) / 2 and H_u = (H + H_r) / 2. Sums and interpolations run in extended
// precision, in row order, and are rounded once to double. A figure is empty where its
// definition gives nothing.
struct TForcFigures {
    // The grid point of the largest rho (the first in row order among equal ones), and
    // that rho; empty when no rho is positive.
    std::optional<double> PeakHc;
    std::optional<double> PeakHu;
    std::optional<double> PeakRho;
    // The full width at half maximum of the profile along H_u through the peak (H_c held
    // at the peak's): one value per curve, interpolated linearly along the curve between
    // its two fields around H = H_r + 2 H_c, and each half-maximum crossing interpolated
    // linearly between the two curves around it. Empty when the profile reaches the
    // grid's end or an undefined point before it falls below half the peak on either side.
    std::optional<double> HuWidth;
    // The centre of mass of rho over the points with rho >= ForcCentreFraction x the peak:
    // its H_u is the shift of the distribution along H_u, the bias read from a FORC
    // measurement.
    std::optional<double> CentreHc;
    std::optional<double> CentreHu;
};

// The figures of a distribution (ForcDistribution) on its grid.
TForcFigures ComputeForcFigures(const TForcGrid& grid, const std::vector<double>& rho);
