// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "headlessport.h"
#include "realization.h"
#include "study.h"

// The work of one run: every scan point's realizations. Work unit u is realization
// u % R of point u / R. By default every point uses the seeds of realizations 0 .. R-1,
// RealizationSeed(S, r), so points differ only in their parameters (common random
// numbers); with IndependentPoints unit u takes RealizationSeed(S, u), which is
// S + (p x R + r) x 2654435769 modulo 2^32.
struct TScanJob {
    std::vector<TRunParameters> Points;  // one, unless some option is a list or range
    bool IsScan = false;
    std::uint32_t Seed = 0;
    long long Realizations = 1;
    int Threads = 1;
    bool KeepMapsOfFirst = false;  // an output folder: maps of realization 0
    TDynamicsOptions Dynamics;     // the window's unless asked otherwise
    bool KeepMapsOfEvery = false;  // --maps all
    bool IndependentPoints = false;
    std::vector<TSnapshotRequest> Snapshots;  // kept with the maps
    TProtocolOptions Protocols;               // the field protocols beside the major loop

    std::uint32_t UnitSeed(long long unit) const {
        return RealizationSeed(Seed, static_cast<std::uint64_t>(
                                         IndependentPoints ? unit : RealizationOf(unit)));
    }
    bool KeepsMaps(long long unit) const {
        return KeepMapsOfFirst && (KeepMapsOfEvery || RealizationOf(unit) == 0);
    }

    long long UnitCount() const { return static_cast<long long>(Points.size()) * Realizations; }
    std::size_t PointOf(long long unit) const {
        return static_cast<std::size_t>(unit / Realizations);
    }
    long long RealizationOf(long long unit) const { return unit % Realizations; }

    TStudy PointStudy(std::size_t point) const;
};

// Runs one work unit. Throws CommandError or TStopRequested.
TRealizationResult RunUnit(const TScanJob& job, long long unit,
                           const std::atomic<bool>* stopRequested);

// "realization 3 (seed 8)", preceded for a scan by the point's folder and its scanned
// options: "point-002 (--dilution 0.04 --sd 1.5), realization 3 (seed 8)".
std::string UnitName(const TScanJob& job, const TRunParameters& options, long long unit);

// A point's subfolder: point-000, point-001, ... in scan order, at least three digits.
std::string PointFolderName(const TScanJob& job, std::size_t point);
