// SPDX-License-Identifier: MIT
#include "unitrunner.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "checkedarith.h"
#include "generalformat.h"

namespace {

// Shared between the worker threads of one run.
class TSharedRun {
public:
    TSharedRun(TUnitQueue& queue, int workers, const TUnitWork& work,
               const std::atomic<bool>* stopRequested, std::chrono::milliseconds pollInterval)
        : Queue(queue),
          Working(workers),
          Work(work),
          StopRequested(stopRequested),
          PollInterval(pollInterval) {}

    void WorkerLoop() {
        const auto stop = [this] { return ShouldStop(); };
        while (const std::optional<long long> next = Queue.Take(stop)) {
            const long long unit = *next;
            try {
                TRealizationResult result = Work.Compute(unit);
                // Locked only once Compute has returned, so units run in parallel and only the
                // storing is serialized.
                const std::lock_guard lock(Mutex);
                Completed.emplace_back(unit, std::move(result));
            } catch (const CommandError& error) {
                Fail(unit, WithFullStop(error.what()));
            } catch (const TStopRequested&) {
                // A unit interrupted by a stop is recorded neither as completed nor as failed; the
                // outcome only notes that the run stopped.
                const std::lock_guard lock(Mutex);
                Outcome.Stopped = true;
            }
            Changed.notify_all();
        }
        // Counted down after the worker's last result or failure is stored, so once this reaches
        // zero nothing more can be added.
        --Working;
        Changed.notify_all();
    }

    // Hands finished units over on the calling thread until all are done or the run stops.
    void Deliver() {
        // The wait has no predicate: a wake-up that is missed costs at most one PollInterval, and
        // a spurious one only causes an extra hand-over.
        std::unique_lock lock(Mutex);
        while (Working.load() > 0 && !ShouldStop()) {
            Changed.wait_for(lock, PollInterval);
            HandOver(lock);
        }
    }

    // Call it after the workers are joined. It hands over what was stored since Deliver's last
    // pass, such as units that were still computing when the stop was asked.
    TUnitRunOutcome Finish() {
        std::unique_lock lock(Mutex);
        HandOver(lock);
        Outcome.Stopped = Outcome.Stopped || (StopRequested != nullptr && StopRequested->load());
        // Failures were stored in the order they happened: units 7 and then 3 failing are reported
        // as 3, 7.
        std::sort(Outcome.Failures.begin(), Outcome.Failures.end(),
                  [](const TUnitFailure& a, const TUnitFailure& b) { return a.Unit < b.Unit; });
        return Outcome;
    }

    // Sets a flag of this run's own, because the caller's stop flag is read-only here and may be
    // null.
    void Abandon() { Abandoned = true; }

private:
    bool ShouldStop() const {
        return Abandoned.load() || (StopRequested != nullptr && StopRequested->load());
    }

    void Fail(long long unit, const std::string& message) {
        const std::lock_guard lock(Mutex);
        Outcome.Failures.push_back(TUnitFailure{unit, message});
    }

    // Expects the lock held and returns with it held. The finished units are swapped out first so
    // that the callbacks run unlocked, and workers can store new results during a slow write.
    void HandOver(std::unique_lock<std::mutex>& lock) {
        std::vector<std::pair<long long, TRealizationResult>> finished;
        finished.swap(Completed);
        lock.unlock();
        for (auto& [unit, result] : finished) {
            Work.Finished(unit, std::move(result));
        }
        if (Work.Poll) {
            Work.Poll();
        }
        lock.lock();
    }

    TUnitQueue& Queue;
    std::atomic<int> Working;  // worker threads not yet done
    const TUnitWork& Work;
    const std::atomic<bool>* StopRequested;
    std::chrono::milliseconds PollInterval;
    std::atomic<bool> Abandoned{false};
    std::mutex Mutex;
    std::condition_variable Changed;
    std::vector<std::pair<long long, TRealizationResult>> Completed;
    TUnitRunOutcome Outcome;
};

}  // namespace

TUnitRunOutcome RunUnits(TUnitQueue& queue, int threads, const TUnitWork& work,
                         const std::atomic<bool>* stopRequested,
                         std::chrono::milliseconds pollInterval) {
    // Zero or a negative thread count still gives one worker.
    const int count = std::max(1, threads);
    TSharedRun run(queue, count, work, stopRequested, pollInterval);
    std::vector<std::thread> workers;
    for (int t = 0; t < count; ++t) {
        workers.emplace_back([&run] { run.WorkerLoop(); });
    }
    // The workers use `run` by reference, so they must be joined on both paths before it goes out
    // of scope; destroying a thread that is still joinable would also end the program.
    const auto joinAll = [&workers] {
        for (std::thread& worker : workers) {
            worker.join();
        }
    };
    try {
        run.Deliver();
    } catch (...) {
        run.Abandon();  // a result could not be kept: the workers stop at their next unit
        joinAll();
        throw;
    }
    joinAll();
    return run.Finish();
}
