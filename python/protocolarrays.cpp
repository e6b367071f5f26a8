// SPDX-License-Identifier: MIT
// The field protocols' results of an in-memory run as NumPy columns and arrays.
#include <cmath>

#include "numpycolumn.h"
#include "protocolsummary.h"
#include "realizationcolumns.h"
#include "resultarrays.h"

namespace py = pybind11;

namespace {

// The point, realization and seed columns of a protocol's rows.
struct TUnitColumns {
    // Parallel vectors: Add appends one entry to each, so index i of all three describes the same
    // row. The value columns a caller fills alongside must grow by one entry per Add as well, or
    // the finished table has columns of unequal length.
    std::vector<std::int64_t> Point, Realization, Seed;

    // A unit is one realization of one point. Its point, realization and seed are worked out again
    // for every row, so the caller passes just the unit number, and the values repeat over all
    // rows of that unit.
    void Add(const TScanJob& job, long long unit) {
        Point.push_back(static_cast<std::int64_t>(job.PointOf(unit)));
        Realization.push_back(job.RealizationOf(unit));
        Seed.push_back(job.UnitSeed(unit));
    }
    // Moves the three vectors into NumPy columns, which leaves this object drained. Call it once,
    // after the last Add; the caller then adds its own columns to the returned dictionary.
    py::dict Table() {
        py::dict table;
        table["point"] = Column(std::move(Point));
        table["realization"] = Column(std::move(Realization));
        table["seed"] = Column(std::move(Seed));
        return table;
    }
};

// An R x L array of a grid's cells, row by row.
py::array_t<double> GridArray(const std::vector<double>& cells, std::size_t rows,
                              std::size_t columns) {
    // The fresh array is laid out row by row, NumPy's default order, so a flat copy puts cell k *
    // columns + l at [k, l]. The cells must number rows x columns, as nothing here compares the
    // two.
    py::array_t<double> array({rows, columns});
    std::copy(cells.begin(), cells.end(), array.mutable_data());
    return array;
}

}  // namespace

// Flattens every unit's grid into one long table with a row per measured cell.
py::dict TStudyResults::ReversalCurves() const {
    TUnitColumns rows;
    std::vector<double> reversalFields, fields, magnetizations;
    const TScanJob& job = Outcome.Job;
    for (long long unit = 0; unit < job.UnitCount(); ++unit) {
        if (Failed(job.PointOf(unit))) {
            continue;
        }
        // A reference into the stored outcome, so no grid is copied while its cells are read.
        const TForcGrid& grid = Outcome.Results[static_cast<std::size_t>(unit)].Protocols.Forc;
        for (std::size_t k = 0; k < grid.Rows(); ++k) {
            for (std::size_t l = 0; l < grid.Columns(); ++l) {
                // The grid is stored row by row: with 5 columns, k = 2 and l = 3 read cell 2 * 5 +
                // 3 = 13.
                const double m = grid.Magnetization[k * grid.Columns() + l];
                // NaN marks a cell without a measurement. The test stands before all four appends,
                // so a skipped cell is left out of every column and the rows stay aligned.
                if (!std::isnan(m)) {
                    rows.Add(job, unit);
                    reversalFields.push_back(grid.ReversalFields[k]);
                    fields.push_back(grid.Fields[l]);
                    magnetizations.push_back(m);
                }
            }
        }
    }
    py::dict table = rows.Table();
    table["hr"] = Column(std::move(reversalFields));
    table["h"] = Column(std::move(fields));
    table["magnetization"] = Column(std::move(magnetizations));
    return table;
}

py::dict TStudyResults::MinorLoops() const {
    TUnitColumns rows;
    std::vector<std::int64_t> loops, steps;
    std::vector<std::int8_t> branches;
    std::vector<double> fields, magnetizations;
    const TScanJob& job = Outcome.Job;
    for (long long unit = 0; unit < job.UnitCount(); ++unit) {
        if (Failed(job.PointOf(unit))) {
            continue;
        }
        const auto& minor = Outcome.Results[static_cast<std::size_t>(unit)].Protocols.Minor;
        // The loop number is the position in this unit's list, so it starts again at 0 for the
        // next unit.
        for (std::size_t loop = 0; loop < minor.size(); ++loop) {
            // Each minor loop rises first, then falls, as minor.csv lists it.
            for (const TSweepBranch branch : {TSweepBranch::Ascending, TSweepBranch::Descending}) {
                const auto& points =
                    branch == TSweepBranch::Ascending ? minor[loop].Up : minor[loop].Down;
                // Steps count within one branch: a loop with 3 rising and 3 falling points gives
                // steps 0, 1, 2 with branch 1, then 0, 1, 2 with branch 0.
                for (std::size_t k = 0; k < points.size(); ++k) {
                    rows.Add(job, unit);
                    loops.push_back(static_cast<std::int64_t>(loop));
                    branches.push_back(BranchIndex(branch));
                    steps.push_back(static_cast<std::int64_t>(k));
                    fields.push_back(points[k].Field);
                    magnetizations.push_back(points[k].Magnetization);
                }
            }
        }
    }
    py::dict table = rows.Table();
    table["loop"] = Column(std::move(loops));
    table["branch"] = Column(std::move(branches));
    table["step"] = Column(std::move(steps));
    table["field"] = Column(std::move(fields));
    table["magnetization"] = Column(std::move(magnetizations));
    return table;
}

py::dict TStudyResults::Sequence() const {
    TUnitColumns rows;
    std::vector<std::int64_t> steps;
    std::vector<double> fields, magnetizations;
    const TScanJob& job = Outcome.Job;
    for (long long unit = 0; unit < job.UnitCount(); ++unit) {
        if (Failed(job.PointOf(unit))) {
            continue;
        }
        const auto& sequence = Outcome.Results[static_cast<std::size_t>(unit)].Protocols.Sequence;
        // A unit with an empty sequence adds no rows. If no unit has one, the table still has all
        // its keys, with columns of length zero.
        for (std::size_t k = 0; k < sequence.size(); ++k) {
            rows.Add(job, unit);
            steps.push_back(static_cast<std::int64_t>(k));
            fields.push_back(sequence[k].Field);
            magnetizations.push_back(sequence[k].Magnetization);
        }
    }
    py::dict table = rows.Table();
    table["step"] = Column(std::move(steps));
    table["field"] = Column(std::move(fields));
    table["magnetization"] = Column(std::move(magnetizations));
    return table;
}

py::dict TStudyResults::ForcDistribution(std::size_t point) const {
    const TStudy study = Outcome.Job.PointStudy(point);
    py::dict arrays;
    // The check also guards the dereference of Forc just below, which needs a value there.
    if (Failed(point) || !study.Protocols.Forc) {
        return arrays;
    }
    const int smoothing = study.Protocols.Forc->Smoothing;
    // The summary is a local value, so the grid reference taken from it stays valid until the
    // return.
    const TForcSummary summary = SummarizeReversalCurves(PointResults(point), smoothing);
    const TForcGrid& grid = summary.Mean.Grid;
    std::vector<double> errors;
    for (const TMeanAndError& cell : summary.Mean.Cells) {
        // A cell without a standard error still gets an entry, NaN, since GridArray finds a cell's
        // place by its position alone.
        errors.push_back(OrNaN(cell.StandardError));
    }
    // Column takes over the vector it is given, so it gets a copy here and the grid stays whole
    // for the Rows() and Columns() calls below.
    arrays["hr"] = Column(std::vector<double>(grid.ReversalFields));
    arrays["h"] = Column(std::vector<double>(grid.Fields));
    // Rows follow hr and columns follow h: magnetization[k, l] belongs to hr[k] and h[l], and the
    // two arrays below share that layout.
    arrays["magnetization"] = GridArray(grid.Magnetization, grid.Rows(), grid.Columns());
    arrays["standard_error"] = GridArray(errors, grid.Rows(), grid.Columns());
    arrays["rho"] = GridArray(summary.Rho, grid.Rows(), grid.Columns());
    arrays["smoothing"] = smoothing;
    return arrays;
}
