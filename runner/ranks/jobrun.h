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
#include "unitrunner.h"

// Everything a run needs besides its units.
struct TJobContext {
    const TScanJob& Job;
    TJournal* Journal = nullptr;  // rank 0 with an output folder
    TRankLink* Link = nullptr;    // an MPI job
    const std::atomic<bool>* StopRequested = nullptr;
    std::function<void(long long unitsPresent)> Progress;
};

// Runs the units not yet done; in an MPI job rank 0 deals them out in small batches to
// the ranks that ask (so faster ranks take more), each rank running its units on its
// threads. Rank 0 (or the single process) keeps every
// result by unit index, journaling each as it arrives, and every failed unit in
// `failures` (in unit order): a failure ends no other unit. A stop asked of any rank (by
// a signal) stops every rank: rank 0 tells the others, and each leaves after sending
// what it finished. Status 0 when every unit finished or failed (then rank 0's `results`
// holds every unit that finished), 130 when stopped (the journal stays for --resume).
struct TJobOutcome {
    int Status = 0;
    std::vector<int> SilentRanks;  // rank 0: ranks that did not answer a stop (dead ones)
};
TJobOutcome RunJob(const TJobContext& context, const std::vector<long long>& remaining,
                   std::vector<std::optional<TRealizationResult>>& results,
                   std::vector<TUnitFailure>& failures);
