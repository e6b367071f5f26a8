// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "commandline.h"
#include "runoutputs.h"
#include "scanjob.h"
#include "unitrunner.h"

// A study run in this process, its results kept in memory: the runner's command line read
// by the runner's own parser, the runner's job and its units run by the runner's unit
// runner, so a unit's result is the runner's bit for bit.
class TInMemoryStudy {
public:
    // `arguments` as the runner takes them after its name. Throws TInputError with the
    // runner's message for a usage or input error.
    explicit TInMemoryStudy(const std::vector<std::string>& arguments);

    const TRunnerOptions& Options() const { return Parsed; }
    const TScanJob& Job() const { return ScanJob; }

    struct TOutcome {
        TScanJob Job;                             // the job the results belong to
        std::vector<TRealizationResult> Results;  // in unit order
        std::vector<TUnitFailure> Failures;       // in unit order
        TPointFailures FailedPoints;              // the runner's message per failed point
        bool Stopped = false;
    };
    // Runs every unit on `threads` threads (0: every core, as the runner), fewer where the
    // memory asks for it; `present` counts the units finished or failed. Throws
    // TInputError when not even one realization fits the memory.
    TOutcome Run(int threads, const std::atomic<bool>& stop, std::atomic<long long>& present) const;

    // The study as exchange-bias-run --out `folder` runs it, with the same journal, lock,
    // decisions and files; `seed` replaces the options' (none: the options' own, which may
    // leave it to the folder's journal). Status as the runner's exit status; the runner's
    // lines in `messages`; the outcome when the run reached its summary.
    struct TFolderOutcome {
        int Status = 0;
        std::vector<std::string> Messages;
        std::optional<TOutcome> Outcome;
    };
    TFolderOutcome RunInFolder(const std::string& folder, std::optional<std::uint32_t> seed,
                               bool resume, bool force, int threads, const std::atomic<bool>& stop,
                               std::atomic<long long>& present) const;

    // One unit again, with its maps and the numbers behind them.
    TRealizationResult RunWithMaps(long long unit, const std::atomic<bool>& stop) const;

private:
    TRunnerOptions Parsed;
    TScanJob ScanJob;
};
