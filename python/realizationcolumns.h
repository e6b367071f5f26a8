// SPDX-License-Identifier: MIT
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "commandport.h"
#include "numpycolumn.h"
#include "scanjob.h"

// The columns every table of the Python package shares, and the codes of its values.

// A figure a realization does not define is NaN in a table.
inline double OrNaN(const std::optional<double>& value) {
    return value.value_or(std::numeric_limits<double>::quiet_NaN());
}

// The columns that name a row's realization and loop, filled row by row.
struct TRealizationColumns {
    std::vector<std::int64_t> Point, Realization, Seed, Loop;
    std::vector<std::int8_t> Branch;

    void Add(const TScanJob& job, long long unit, int loop) {
        Point.push_back(static_cast<std::int64_t>(job.PointOf(unit)));
        Realization.push_back(job.RealizationOf(unit));
        Seed.push_back(job.UnitSeed(unit));
        Loop.push_back(loop);
    }
    pybind11::dict Table() {
        pybind11::dict table;
        table["point"] = Column(std::move(Point));
        table["realization"] = Column(std::move(Realization));
        table["seed"] = Column(std::move(Seed));
        table["loop"] = Column(std::move(Loop));
        return table;
    }
};

inline std::int8_t BranchIndex(TSweepBranch branch) {
    return branch == TSweepBranch::Descending ? 0 : 1;
}

