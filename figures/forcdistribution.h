// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <vector>

// First-order reversal curves on one grid: curve k starts at the reversal field H_r[k]
// and is measured at the fields H[l] >= H_r[k]. Both field lists rise in equal steps.
// Magnetization[k * Fields.size() + l] is M(H_r[k], H[l]); a cell the curve never
// reached (H < H_r) is NaN, so each row is NaN up to its curve's first point and a
// number from there on.
struct TForcGrid {
    std::vector<double> ReversalFields;
    std::vector<double> Fields;
    std::vector<double> Magnetization;

    std::size_t Rows() const { return ReversalFields.size(); }
    std::size_t Columns() const { return Fields.size(); }
};

// The smoothing factors the estimator accepts: SF from 1 to 20.
inline constexpr int MaxForcSmoothing = 20;

// The FORC distribution rho(H_r, H) = -1/2 d^2M / (dH_r dH) at every cell of the grid,
// in the same layout, NaN where it is undefined.
//
// At each measured cell a second-order polynomial
//     M = a1 + a2 H_r + a3 H_r^2 + a4 H + a5 H^2 + a6 H_r H
// is fitted by least squares to the (2 SF + 1) x (2 SF + 1) cells around it, and
// rho = -a6 / 2. Two rules complete the neighbourhood:
// - below a curve's first point (H < H_r) M is taken as that first point's value: the
//   spins keep their state until the rising field reverses the first of them, so the
//   curve starts flat, and a jump of the descending branch then adds nothing to rho;
// - beyond the grid (outside the first and last curve, the lowest and highest field)
//   there are no cells, and the fit uses the cells that are there.
// Every neighbourhood is then a set of whole rows times whole columns, where the fit
// separates: with the offsets u (rows) and v (columns) from their means over the
// neighbourhood, a6 = sum(u v M) / (sum over rows of u^2 x sum over columns of v^2),
// the exact solution of the fit's normal equations. It needs three rows and three
// columns; a cell with fewer has no rho. Offsets are whole numbers of grid steps, so
// every weight is an exact integer; M is summed in extended precision, rows then
// columns in rising order, and rho rounded once to a double.
//
// Throws std::invalid_argument for a malformed grid (sizes that do not match, fewer
// than two fields or reversal fields, fields that do not rise, a number before the
// NaN of a row) or a smoothing factor outside 1..MaxForcSmoothing.
std::vector<double> ForcDistribution(const TForcGrid& grid, int smoothing);

// The step of an equally spaced list of at least two fields, (last - first) / (count - 1).
long double ForcStep(const std::vector<double>& fields);

// H_c = (H - H_r) / 2 (coercivity) and H_u = (H + H_r) / 2 (interaction or bias field)
// of a grid point, each rounded once to a double.
double ForcCoercivity(double reversalField, double field);
double ForcBias(double reversalField, double field);
