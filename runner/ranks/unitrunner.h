// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "headlessport.h"
#include "unitqueue.h"

// A unit whose command failed, with the command's message.
struct TUnitFailure {
    long long Unit = 0;
    std::string Message;
};

struct TUnitRunOutcome {
    std::vector<TUnitFailure> Failures;  // in unit order
    bool Stopped = false;                // asked to stop before all units were done
};

struct TUnitWork {
    // Runs one unit on a worker thread; throws CommandError or TStopRequested.
    std::function<TRealizationResult(long long unit)> Compute;
    // Takes a finished unit's result, on the calling thread, in completion order.
    std::function<void(long long unit, TRealizationResult&& result)> Finished;
    // Called on the calling thread now and then, and after every finished unit.
    std::function<void()> Poll;
};

// Runs the queue's units on `threads` threads, each taking the next unit, until the queue
// is closed and empty. Units are independent and handed over by index, so what is made
// of them does not depend on the thread count. A unit that fails is reported and the
// others still run: one bad scan point does not cost the rest. Every unit that finished
// is handed to `Finished`, even when the run stops part way. `Poll` runs at least every
// `pollInterval`.
TUnitRunOutcome RunUnits(TUnitQueue& queue, int threads, const TUnitWork& work,
                         const std::atomic<bool>* stopRequested,
                         std::chrono::milliseconds pollInterval);
