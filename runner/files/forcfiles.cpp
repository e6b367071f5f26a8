// SPDX-License-Identifier: MIT
#include "forcfiles.h"

#include <cmath>
#include <optional>

#include "fullprecision.h"
#include "mapfiles.h"
#include "outputfiles.h"

namespace {

using Json = nlohmann::ordered_json;

// An absent figure becomes null and keeps its key.
Json Number(const std::optional<double>& value) {
    return value ? Json(*value) : Json(nullptr);
}

}  // namespace

// rho is stored row by row, one row per reversal field, and must hold Rows() * Columns() values.
// With 4 columns, the value for k = 2 and l = 1 is at index 9.
std::string ForcDistributionCsv(const TForcGrid& grid, const std::vector<double>& rho) {
    std::string csv = "hr,h,hc,hu,rho\n";
    for (std::size_t k = 0; k < grid.Rows(); ++k) {
        for (std::size_t l = 0; l < grid.Columns(); ++l) {
            const double value = rho[k * grid.Columns() + l];
            // NaN marks a point where rho is undefined. It gets no row, so the number of rows can
            // be smaller than the grid.
            if (std::isnan(value)) {
                continue;
            }
            const double hr = grid.ReversalFields[k], h = grid.Fields[l];
            csv += ShortestText(hr) + ',' + ShortestText(h) + ',' +
                   ShortestText(ForcCoercivity(hr, h)) + ',' + ShortestText(ForcBias(hr, h)) + ',' +
                   ShortestText(value) + '\n';
        }
    }
    return csv;
}

Json ForcSummaryJson(int smoothing, const TForcFigures& figures) {
    // The fraction is a constant, not a measured figure, so it is written as a number even when
    // the figures are null.
    return Json{{"smoothing", smoothing},
                {"peak_hc", Number(figures.PeakHc)},
                {"peak_hu", Number(figures.PeakHu)},
                {"peak_rho", Number(figures.PeakRho)},
                {"hu_width", Number(figures.HuWidth)},
                {"centre_hc", Number(figures.CentreHc)},
                {"centre_hu", Number(figures.CentreHu)},
                {"centre_fraction", ForcCentreFraction}};
}

void WriteForcDistributionFiles(const std::filesystem::path& folder, const TForcGrid& grid,
                                const std::vector<double>& rho) {
    const int rows = static_cast<int>(grid.Rows()), columns = static_cast<int>(grid.Columns());
    WriteFileAtomically(folder / "forc-distribution.csv", ForcDistributionCsv(grid, rho));
    // Unlike the CSV file this keeps the NaN points, because an array needs all rows * columns
    // values.
    WriteFileAtomically(folder / "forc-distribution.npy", NpyFloat64(rho, rows, columns));
    // The shapes (rows, 1) and (1, columns) let the two axes broadcast against the distribution;
    // swapping them would exchange its axes.
    WriteFileAtomically(folder / "forc-hr.npy", NpyFloat64(grid.ReversalFields, rows, 1));
    WriteFileAtomically(folder / "forc-h.npy", NpyFloat64(grid.Fields, 1, columns));
}
