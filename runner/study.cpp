// SPDX-License-Identifier: MIT
#include "study.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "checkedarith.h"
#include "generalformat.h"
#include "realization.h"

namespace {

// Shared between the worker threads of one study.
struct TWork {
    // Held by reference, so the study must outlive the workers; RunStudy joins them before it
    // returns.
    const TStudy& Study;
    const std::atomic<bool>* StopRequested;
    // One slot per realization, sized before the threads start. A worker writes only the slot
    // whose number it took from Next, so the slots need no lock.
    std::vector<std::optional<TRealizationResult>> Results;
    std::atomic<long long> Next{0};
    std::atomic<long long> Done{0};
    std::atomic<bool> Abandon{false};
    std::mutex Mutex;
    std::condition_variable Changed;
    // Failure and Stopped are written under Mutex and read without it only after the joins.
    std::optional<TRealizationFailure> Failure;
    bool Stopped = false;

    bool ShouldStop() const {
        return Abandon.load() || (StopRequested != nullptr && StopRequested->load());
    }

    void Fail(long long r, const std::string& message) {
        const std::lock_guard lock(Mutex);
        // Several workers can fail before they notice Abandon. The lowest number wins: failures at
        // 7, 3 and 5, in that order, leave 3.
        if (!Failure || r < Failure->Realization) {
            Failure = TRealizationFailure{r, RealizationSeed(Study.Seed, r), message};
        }
        // Only keeps further realizations from starting: those running watch StopRequested, not
        // this flag, and go on to their end.
        Abandon = true;
    }

    void Work() {
        for (long long r = Next++; r < Study.Realizations && !ShouldStop(); r = Next++) {
            try {
                Results[r] = RunRealization(Study.Parameters, RealizationSeed(Study.Seed, r),
                                            Study.KeepMapsOfFirst && r == 0, StopRequested);
            } catch (const CommandError& error) {
                Fail(r, WithFullStop(error.what()));
            } catch (const TStopRequested&) {
                const std::lock_guard lock(Mutex);
                Stopped = true;
            }
            // Failed and stopped realizations count too, or the wait in RunStudy could not rely on
            // Done reaching the total.
            ++Done;
            Changed.notify_all();
        }
        Changed.notify_all();
    }
};

}  // namespace

TStudyOutcome RunStudy(const TStudy& study, const std::atomic<bool>* stopRequested,
                       const std::function<void(long long done)>& progress) {
    TWork work{study, stopRequested, {}};
    work.Results.resize(static_cast<std::size_t>(study.Realizations));

    std::vector<std::thread> threads;
    // No more threads than realizations and at least one: 8 threads for 3 realizations give 3, and
    // 0 threads give 1.
    const int count = static_cast<int>(
        std::max<long long>(1, std::min<long long>(study.Threads, study.Realizations)));
    for (int t = 0; t < count; ++t) {
        threads.emplace_back([&work] { work.Work(); });
    }
    {
        std::unique_lock lock(work.Mutex);
        while (work.Done.load() < study.Realizations && !work.ShouldStop()) {
            // The time limit matters: workers notify without holding Mutex, so a wake-up can be
            // missed, and setting the stop flag wakes nobody.
            work.Changed.wait_for(lock, std::chrono::milliseconds(250));
            // The callback runs unlocked, so a slow one does not hold up a worker in Fail.
            lock.unlock();
            if (progress) {
                progress(work.Done.load());
            }
            lock.lock();
        }
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (progress) {
        progress(work.Done.load());
    }

    TStudyOutcome outcome;
    outcome.Failure = work.Failure;
    // A stop seen between two realizations throws nothing, so the flag itself is read as well.
    outcome.Stopped = work.Stopped || (stopRequested != nullptr && stopRequested->load());
    if (!outcome.Failure && !outcome.Stopped) {
        outcome.Results.reserve(work.Results.size());
        for (std::optional<TRealizationResult>& result : work.Results) {
            // Without a failure or a stop every slot was filled, which makes the dereference
            // valid.
            outcome.Results.push_back(std::move(*result));
        }
    }
    return outcome;
}
