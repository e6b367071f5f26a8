/*
 * Runs a list of units on several worker threads while the calling thread passes each result to
 * the caller's callbacks. Workers claim units through a shared counter and queue results under a
 * mutex; the calling thread drains that queue until the units are done or the run stops. After the
 * workers are joined, a last drain picks up what remains and yields the outcome.
 */
#include "unitrunner.h"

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
    TSharedRun(const std::vector<long long>& units, const TUnitWork& work,
               const std::atomic<bool>* stopRequested)
        : Units(units), Work(work), StopRequested(stopRequested) {}

    void WorkerLoop() {
        // The atomic increment gives each index to one worker only, so results queue up in order
        // of completion, not of the list.
        for (std::size_t k = Next++; k < Units.size() && !ShouldStop(); k = Next++) {
            const long long unit = Units[k];
            try {
                TRealizationResult result = Work.Compute(unit);
                const std::lock_guard lock(Mutex);
                Completed.emplace_back(unit, std::move(result));
            } catch (const CommandError& error) {
                Fail(unit, WithFullStop(error.what()));
            } catch (const TStopRequested&) {
                const std::lock_guard lock(Mutex);
                Outcome.Stopped = true;
            }
            // Failed and stopped units count too, otherwise the wait for all units could not end
            // by count.
            ++Done;
            Changed.notify_all();
        }
        Changed.notify_all();
    }

    // Hands finished units over on the calling thread until all are done or the run stops.
    void Deliver() {
        std::unique_lock lock(Mutex);
        while (Done.load() < Units.size() && !ShouldStop()) {
            // The time limit matters because setting the stop flag notifies nobody; it also keeps
            // Poll running while units are slow.
            Changed.wait_for(lock, std::chrono::milliseconds(100));
            HandOver(lock);
        }
    }

    TUnitRunOutcome Finish() {
        std::unique_lock lock(Mutex);
        HandOver(lock);
        Outcome.Stopped = Outcome.Stopped || (StopRequested != nullptr && StopRequested->load());
        return Outcome;
    }

    void Abandon() { Abandoned = true; }

private:
    bool ShouldStop() const {
        return Abandoned.load() || (StopRequested != nullptr && StopRequested->load());
    }

    void Fail(long long unit, const std::string& message) {
        const std::lock_guard lock(Mutex);
        // The lowest failing unit wins whatever the timing: if 7 fails and then 3, which was
        // already running, 3 is reported.
        if (!Outcome.Failure || unit < Outcome.Failure->Unit) {
            Outcome.Failure = TUnitFailure{unit, message};
        }
        Abandoned = true;
    }

    void HandOver(std::unique_lock<std::mutex>& lock) {
        std::vector<std::pair<long long, TRealizationResult>> finished;
        finished.swap(Completed);
        // The callbacks run unlocked, so workers can go on queueing results meanwhile.
        lock.unlock();
        for (auto& [unit, result] : finished) {
            Work.Finished(unit, std::move(result));
        }
        if (Work.Poll) {
            Work.Poll();
        }
        lock.lock();
    }

    const std::vector<long long>& Units;
    const TUnitWork& Work;
    const std::atomic<bool>* StopRequested;
    std::atomic<std::size_t> Next{0};
    std::atomic<std::size_t> Done{0};
    std::atomic<bool> Abandoned{false};
    std::mutex Mutex;
    std::condition_variable Changed;
    std::vector<std::pair<long long, TRealizationResult>> Completed;
    TUnitRunOutcome Outcome;
};

}  // namespace

TUnitRunOutcome RunUnits(const std::vector<long long>& units, int threads, const TUnitWork& work,
                         const std::atomic<bool>* stopRequested) {
    TSharedRun run(units, work, stopRequested);
    std::vector<std::thread> workers;
    // At least one worker and no more than there are units: 8 threads for 3 units give 3, and 0
    // threads give 1.
    const long long count =
        std::max<long long>(1, std::min<long long>(threads, static_cast<long long>(units.size())));
    for (long long t = 0; t < count; ++t) {
        workers.emplace_back([&run] { run.WorkerLoop(); });
    }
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
    // Units still running when delivery ended may add results or a failure, so the outcome is read
    // only after the join.
    joinAll();
    return run.Finish();
}
