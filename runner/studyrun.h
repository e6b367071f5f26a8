// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "commandline.h"
#include "progressline.h"
#include "ranklink.h"
#include "runoutputs.h"
#include "scanjob.h"
#include "unitrunner.h"

// Where a run's words go. The program writes them to its standard streams; a front end
// that runs studies in its own process may keep or show them as it likes.
struct TRunVoice {
    // The summary (a table or JSON) for standard output; false when it could not be
    // written (the run then ends with status 1).
    std::function<bool(const std::string& text)> Summary;
    // One line for the user (a refusal, a failure, a notice), without the program's name.
    std::function<void(const std::string& line)> Message;
    // The progress line; without a writer there is none.
    TProgressOutput Progress;
    // The units finished or failed so far, whenever the progress line is brought up to date.
    std::function<void(long long present)> Units;
    // At the end of a run that reached its summary: its job (the seed as the journal or the
    // clock gave it), every unit's result in unit order
    // (empty where a unit failed), the failed units, and each failed point's message, for a
    // front end that keeps them.
    std::function<void(const TScanJob& job, std::vector<TRealizationResult>&& results,
                       std::vector<TUnitFailure>&& failures, TPointFailures&& failedPoints)>
        Results;
};

// The job the options describe: every scan point converted and checked, the protocols
// placed on each point's field grid, the seed given or taken from the clock. Throws
// TInputError naming the option, before any work.
TScanJob PrepareJob(const TRunnerOptions& options);

// Runs the study the options describe, from the first check to the printed summary: the
// units on this process's threads and, with `link`, on the ranks of an MPI job; with an
// output folder its journal and files. Stops soon after `stop` becomes true, in any
// phase. Returns the exit status: 0 done, 1 a realization failed or an output could not
// be written, 2 refused before any work, 130 stopped. Never ends the process itself and
// touches no signal; only `link` ends an MPI job at once when a rank cannot go on.
int RunStudy(const TRunnerOptions& options, TRankLink* link, const std::atomic<bool>& stop,
             const TRunVoice& voice);
