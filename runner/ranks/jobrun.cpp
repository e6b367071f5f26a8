// SPDX-License-Identifier: MIT
#include "jobrun.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include "resultcodec.h"
#include "sealedresult.h"
#include "unitrunner.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How often the calling thread looks for messages while its threads compute: often in
// an MPI job, where other ranks wait for units, seldom for a process on its own.
std::chrono::milliseconds PollInterval(const TRankLink* link) {
    return link != nullptr ? 2ms : 100ms;
}

// How long a stopped rank 0 waits for the others to leave before it names those that did
// not answer: live ranks stop within a field step, and mpirun, when a rank dies, ends the
// others a second after asking them to stop.
constexpr auto LeaveTimeout = 500ms;

// Rank 0's (or the single process's) side: keeps and journals every result, and ends
// the job with the other ranks: each leaves after its last result, once told that no
// units are left or to stop.
class TGatherer {
public:
    TGatherer(const TJobContext& context, std::vector<std::optional<TRealizationResult>>& results,
              std::vector<TUnitFailure>& failures, std::atomic<bool>& stop)
        : Context(context), Results(results), Failures(failures), Stop(stop) {
        for (const auto& result : results) {
            Present += result.has_value() ? 1 : 0;
        }
    }

    void Keep(long long unit, TRealizationResult&& result) {
        if (Context.Journal != nullptr) {
            Context.Journal->Append(unit, EncodeResult(result));
        }
        Results[static_cast<std::size_t>(unit)] = std::move(result);
        ++Present;
    }

    void Failed(long long unit, const std::string& message) {
        Failures.push_back(TUnitFailure{unit, message});
        ++Present;
    }

    // Takes what the other ranks sent and answers their requests from the queue.
    void ReceiveFromRanks(TUnitQueue& queue, bool wait) {
        while (const auto message = Context.Link->Receive(wait)) {
            Take(*message, queue);
            if (wait) {
                return;
            }
        }
    }

    // After its own units: tells the other ranks to stop when the job stops, and waits
    // until every one has left. Returns the ranks that did not answer a stop in time.
    std::vector<int> AwaitOthers(TUnitQueue& queue) {
        const auto deadline = [this] { return StoppedAt + LeaveTimeout; };
        while (static_cast<int>(Left.size()) < Context.Link->Size() - 1) {
            // A signal may come while rank 0 waits, its own units done.
            Stop = Stop || Context.StopRequested->load();
            if (Stop && !Told) {
                TellToStop();
            }
            if (Told && Clock::now() > deadline()) {
                return Silent();
            }
            ReceiveFromRanks(queue, false);
            Context.Progress(Present);
            std::this_thread::sleep_for(1ms);
        }
        return {};
    }

    long long PresentCount() const { return Present; }

private:
    void Take(const TRankLink::TMessage& message, TUnitQueue& queue) {
        switch (message.Kind) {
            case TRankLink::TKind::Failure:
                Failed(message.Unit, message.Bytes);
                break;
            case TRankLink::TKind::Request:
                if (!Stop) {
                    Context.Link->AssignUnits(
                        message.Source, queue.TakeNow(static_cast<std::size_t>(message.Unit)));
                }
                break;
            case TRankLink::TKind::Leaving:
                Left.insert(message.Source);
                Stop = Stop || message.Unit != 0;  // a rank stopped by a signal of its own
                break;
            default:
                Keep(message.Unit, DecodeResult(OpenSealedResult(Context.Job, message.Unit,
                                                                 message.Bytes, message.Source)));
        }
    }

    void TellToStop() {
        for (int rank = 1; rank < Context.Link->Size(); ++rank) {
            if (Left.count(rank) == 0) {
                Context.Link->SendStop(rank);
            }
        }
        Told = true;
        StoppedAt = Clock::now();
    }

    std::vector<int> Silent() const {
        std::vector<int> silent;
        for (int rank = 1; rank < Context.Link->Size(); ++rank) {
            if (Left.count(rank) == 0) {
                silent.push_back(rank);
            }
        }
        return silent;
    }

    const TJobContext& Context;
    std::vector<std::optional<TRealizationResult>>& Results;
    std::vector<TUnitFailure>& Failures;
    std::atomic<bool>& Stop;
    long long Present = 0;  // units finished or failed
    std::set<int> Left;     // ranks that sent their last message
    bool Told = false;
    Clock::time_point StoppedAt;
};

TUnitWork UnitWork(const TJobContext& context, const std::atomic<bool>& stop) {
    TUnitWork work;
    work.Compute = [&context, &stop](long long unit) { return RunUnit(context.Job, unit, &stop); };
    return work;
}

TJobOutcome RunOnRankZero(const TJobContext& context, const std::vector<long long>& remaining,
                          std::vector<std::optional<TRealizationResult>>& results,
                          std::vector<TUnitFailure>& failures) {
    std::atomic<bool> stop{false};
    TGatherer gatherer(context, results, failures, stop);
    TUnitQueue queue;
    queue.Add(remaining);
    queue.Close();
    TUnitWork work = UnitWork(context, stop);
    work.Finished = [&](long long unit, TRealizationResult&& result) {
        gatherer.Keep(unit, std::move(result));
    };
    work.Poll = [&] {
        stop = stop || context.StopRequested->load();
        if (context.Link != nullptr) {
            gatherer.ReceiveFromRanks(queue, false);
        }
        context.Progress(gatherer.PresentCount());
    };
    const TUnitRunOutcome outcome =
        RunUnits(queue, context.Job.Threads, work, &stop, PollInterval(context.Link));
    for (const TUnitFailure& failure : outcome.Failures) {
        gatherer.Failed(failure.Unit, failure.Message);
    }
    TJobOutcome job;
    stop = stop || outcome.Stopped || context.StopRequested->load();
    if (context.Link != nullptr) {
        job.SilentRanks = gatherer.AwaitOthers(queue);
    }
    stop = stop || context.StopRequested->load();
    std::sort(failures.begin(), failures.end(),
              [](const TUnitFailure& a, const TUnitFailure& b) { return a.Unit < b.Unit; });
    job.Status = stop ? 130 : 0;
    return job;
}

// Another rank: asks rank 0 for units whenever fewer than one per thread wait, so that
// no thread idles while a request travels, sends every result back, and leaves when no
// units are left or when told to stop.
TJobOutcome RunOnOtherRank(const TJobContext& context) {
    std::atomic<bool> stop{false};
    TUnitQueue queue;
    bool asked = false;
    bool exhausted = false;
    const auto want = static_cast<std::size_t>(context.Job.Threads);
    TUnitWork work = UnitWork(context, stop);
    work.Finished = [&](long long unit, TRealizationResult&& result) {
        context.Link->SendResult(unit, SealResult(context.Job, unit, EncodeResult(result)));
    };
    work.Poll = [&] {
        stop = stop || context.StopRequested->load();
        while (const auto assignment = context.Link->Receive(false)) {
            asked = false;
            stop = stop || assignment->Stop;
            exhausted = assignment->Units.empty();
            queue.Add(assignment->Units);
        }
        if (exhausted || stop) {
            queue.Close();
        } else if (!asked && queue.Waiting() < want) {
            context.Link->RequestUnits(static_cast<long long>(want));
            asked = true;
        }
    };
    const TUnitRunOutcome outcome =
        RunUnits(queue, context.Job.Threads, work, &stop, PollInterval(context.Link));
    for (const TUnitFailure& failure : outcome.Failures) {
        context.Link->SendFailure(failure.Unit, failure.Message);
    }
    const bool stopped = outcome.Stopped || context.StopRequested->load();
    context.Link->SendLeaving(stopped ? 130 : 0);
    return TJobOutcome{stopped ? 130 : 0, {}};
}

}  // namespace

TJobOutcome RunJob(const TJobContext& context, const std::vector<long long>& remaining,
                   std::vector<std::optional<TRealizationResult>>& results,
                   std::vector<TUnitFailure>& failures) {
    if (context.Link != nullptr && context.Link->Rank() != 0) {
        return RunOnOtherRank(context);
    }
    return RunOnRankZero(context, remaining, results, failures);
}
