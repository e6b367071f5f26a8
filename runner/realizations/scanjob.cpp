// SPDX-License-Identifier: MIT
#include "scanjob.h"

#include "dynamicsrealization.h"
#include "scanvalues.h"

// Translates a job's flat unit numbers into the parameters, seed and maps of one realization, and
// into names for messages and folders. RunUnit resolves the unit through the job's own methods and
// sends it to the window's realization or to the other dynamics. PointStudy instead describes all
// realizations of one point, and has to deal seeds just as UnitSeed does.
TStudy TScanJob::PointStudy(std::size_t point) const {
    TStudy study{Points[point], Seed, Realizations, Threads, KeepMapsOfFirst};
    study.KeepMapsOfEvery = KeepMapsOfEvery;
    study.Dynamics = Dynamics;
    study.Protocols = Protocols;
    study.IndependentPoints = IndependentPoints;
    // This is the point's first unit number, so the study counts on from the index UnitSeed would
    // use: with 100 realizations point 2 starts at 200. The casts come before the product to form
    // it in 64 bits.
    study.FirstSeedIndex = IndependentPoints ? static_cast<std::uint64_t>(point) *
                                                   static_cast<std::uint64_t>(Realizations)
                                             : 0;
    return study;
}

TRealizationResult RunUnit(const TScanJob& job, long long unit,
                           const std::atomic<bool>* stopRequested) {
    const TRunParameters& parameters = job.Points[job.PointOf(unit)];
    const std::uint32_t seed = job.UnitSeed(unit);
    const bool keepMaps = job.KeepsMaps(unit);
    // Protocols are passed on only here; the window's realization takes none.
    if (job.Dynamics.Dynamics != TDynamics::Window) {
        return RunDynamicsRealization(parameters, seed, keepMaps, stopRequested, job.Dynamics,
                                      job.Protocols, job.Snapshots);
    }
    return RunRealization(parameters, seed, keepMaps, stopRequested, job.Snapshots);
}

std::string UnitName(const TScanJob& job, const TRunParameters& options, long long unit) {
    const long long realization = job.RealizationOf(unit);
    std::string name = "realization " + std::to_string(realization) + " (seed " +
                       std::to_string(job.UnitSeed(unit)) + ")";
    if (!job.IsScan) {
        return name;
    }
    const std::size_t point = job.PointOf(unit);
    std::string values;
    for (int k = 0; k < ParameterCount; ++k) {
        // `options` still holds the list or range as given, while the point holds the single value
        // at the same index k. Only scanned options are therefore named.
        if (IsScanText(options.Texts[k])) {
            values += (values.empty() ? "" : " ") + std::string(ParameterOptions[k].Option) + ' ' +
                      job.Points[point].Texts[k];
        }
    }
    return PointFolderName(job, point) + " (" + values + "), " + name;
}

std::string PointFolderName(const TScanJob& job, std::size_t point) {
    // The last index sets the width for all points, so the names sort in scan order: 1000 points
    // end at 999 and keep three digits, 1001 points take four. Needs at least one point, as the
    // size is unsigned.
    const std::size_t width =
        std::max<std::size_t>(3, std::to_string(job.Points.size() - 1).size());
    std::string number = std::to_string(point);
    return "point-" + std::string(width - std::min(width, number.size()), '0') + number;
}
