// SPDX-License-Identifier: MIT
#include "forcdistribution.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

constexpr double Undefined = std::numeric_limits<double>::quiet_NaN();

void CheckRising(const std::vector<double>& fields, const char* name) {
    for (std::size_t k = 1; k < fields.size(); ++k) {
        if (!(fields[k] > fields[k - 1])) {
            throw std::invalid_argument(std::string("FORC grid: the ") + name +
                                        " do not rise at entry " + std::to_string(k));
        }
    }
}

// The first measured column of every row (Columns() for a row without any), checking
// that a row is NaN before it and a number from it on.
std::vector<std::size_t> FirstPoints(const TForcGrid& grid) {
    std::vector<std::size_t> first(grid.Rows());
    for (std::size_t k = 0; k < grid.Rows(); ++k) {
        const double* row = grid.Magnetization.data() + k * grid.Columns();
        std::size_t l = 0;
        while (l < grid.Columns() && std::isnan(row[l])) {
            ++l;
        }
        first[k] = l;
        for (; l < grid.Columns(); ++l) {
            if (std::isnan(row[l])) {
                throw std::invalid_argument("FORC grid: curve " + std::to_string(k) +
                                            " has no point at column " + std::to_string(l) +
                                            " after its first one");
            }
        }
    }
    return first;
}

// The whole-number weights n x (index - mean index) of a neighbourhood's rows or
// columns, n their count, and the sum of their squares.
struct TCentredOffsets {
    std::vector<long long> Weights;
    long long SumOfSquares = 0;
};

TCentredOffsets CentredOffsets(const std::vector<long long>& indices) {
    const auto n = static_cast<long long>(indices.size());
    long long sum = 0;
    for (const long long index : indices) {
        sum += index;
    }
    TCentredOffsets offsets;
    for (const long long index : indices) {
        offsets.Weights.push_back(n * index - sum);
        offsets.SumOfSquares += offsets.Weights.back() * offsets.Weights.back();
    }
    return offsets;
}

// The indices lo..hi of [centre - reach, centre + reach] within 0..count-1.
std::vector<long long> Window(std::size_t centre, int reach, std::size_t count) {
    const long long lo = std::max(0LL, static_cast<long long>(centre) - reach);
    const long long hi =
        std::min(static_cast<long long>(count) - 1, static_cast<long long>(centre) + reach);
    std::vector<long long> indices;
    for (long long index = lo; index <= hi; ++index) {
        indices.push_back(index);
    }
    return indices;
}

// a6 of the fit over the neighbourhood of the given rows and columns, in grid steps: with
// weights n x the offsets from the means, a6 = rows x columns x sum(weights x M) / (sum of
// squared weights over the rows x the same over the columns). Below a curve's first
// point M is that point's.
long double MixedTerm(const TForcGrid& grid, const std::vector<std::size_t>& first,
                      const std::vector<long long>& rows, const std::vector<long long>& columns) {
    const TCentredOffsets u = CentredOffsets(rows), v = CentredOffsets(columns);
    long double sum = 0.0L;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto row = static_cast<std::size_t>(rows[r]);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const std::size_t column = std::max(static_cast<std::size_t>(columns[c]), first[row]);
            sum += static_cast<long double>(u.Weights[r] * v.Weights[c]) *
                   grid.Magnetization[row * grid.Columns() + column];
        }
    }
    return static_cast<long double>(rows.size() * columns.size()) * sum /
           (static_cast<long double>(u.SumOfSquares) * static_cast<long double>(v.SumOfSquares));
}

}  // namespace

std::vector<double> ForcDistribution(const TForcGrid& grid, int smoothing) {
    if (smoothing < 1 || smoothing > MaxForcSmoothing) {
        throw std::invalid_argument("FORC smoothing factor " + std::to_string(smoothing) +
                                    " outside 1.." + std::to_string(MaxForcSmoothing));
    }
    if (grid.Magnetization.size() != grid.Rows() * grid.Columns()) {
        throw std::invalid_argument("FORC grid: the magnetizations do not fill the grid");
    }
    CheckRising(grid.ReversalFields, "reversal fields");
    CheckRising(grid.Fields, "fields");
    const std::vector<std::size_t> first = FirstPoints(grid);
    std::vector<double> rho(grid.Magnetization.size(), Undefined);
    if (grid.Rows() < 3 || grid.Columns() < 3) {
        return rho;  // no neighbourhood has three rows and three columns
    }
    // d^2M / (dH_r dH) is a6 divided by both steps, and rho is half of it, negated.
    const long double scale = -2.0L * ForcStep(grid.ReversalFields) * ForcStep(grid.Fields);
    for (std::size_t k = 0; k < grid.Rows(); ++k) {
        std::vector<long long> rows = Window(k, smoothing, grid.Rows());
        std::erase_if(rows, [&](long long r) {
            return first[static_cast<std::size_t>(r)] == grid.Columns();
        });
        for (std::size_t l = first[k]; l < grid.Columns(); ++l) {
            const std::vector<long long> columns = Window(l, smoothing, grid.Columns());
            if (rows.size() >= 3 && columns.size() >= 3) {
                // + 0.0 turns a negative zero into zero.
                rho[k * grid.Columns() + l] =
                    static_cast<double>(MixedTerm(grid, first, rows, columns) / scale) + 0.0;
            }
        }
    }
    return rho;
}

long double ForcStep(const std::vector<double>& fields) {
    return (static_cast<long double>(fields.back()) - fields.front()) /
           static_cast<long double>(fields.size() - 1);
}

double ForcCoercivity(double reversalField, double field) {
    return static_cast<double>((static_cast<long double>(field) - reversalField) / 2.0L);
}

double ForcBias(double reversalField, double field) {
    return static_cast<double>((static_cast<long double>(field) + reversalField) / 2.0L);
}
