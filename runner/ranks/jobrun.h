// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "journal.h"
#include "ranklink.h"
#include "scanjob.h"

// Everything a run needs besides its units.
struct TJobContext {
    const TScanJob& Job;
    const TRunParameters& Options;  // the option texts as given, for naming a failed unit
    TJournal* Journal = nullptr;    // rank 0 with an output folder
    TRankLink* Link = nullptr;      // an MPI job
    const std::atomic<bool>* StopRequested = nullptr;
    std::function<void(long long unitsPresent)> Progress;
    std::function<void(const std::string& message)> Report;  // one line for stderr
};

// Runs the units not yet done; in an MPI job rank 0 deals them out in small batches to
// the ranks that ask (so faster ranks take more), each rank running its units on its
// threads. Rank 0 (or the single process) keeps every
// result by unit index, journaling each as it arrives. Returns the exit status: 0 when
// done (then rank 0's `results` holds every unit), 1 when a unit failed (reported by
// name and seed; the journal is removed, as a resumed run would only fail again), 130
// when stopped (the journal stays for --resume). In an MPI job, a failure or stop ends
// every rank.
int RunJob(const TJobContext& context, const std::vector<long long>& remaining,
           std::vector<std::optional<TRealizationResult>>& results);
