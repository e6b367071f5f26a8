// SPDX-License-Identifier: MIT
#include "jobrun.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "resultcodec.h"
#include "unitrunner.h"

namespace {

using namespace std::chrono_literals;

// How often the calling thread looks for messages while its threads compute: often in
// an MPI job, where other ranks wait for units, seldom for a process on its own.
std::chrono::milliseconds PollInterval(const TRankLink* link) {
    return link != nullptr ? 2ms : 100ms;
}

// Rank 0's (or the single process's) side: keeps and journals every result.
class TGatherer {
public:
    TGatherer(const TJobContext& context, std::vector<std::optional<TRealizationResult>>& results,
              std::vector<TUnitFailure>& failures)
        : Context(context), Results(results), Failures(failures) {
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

    // Takes what the other ranks sent and answers their requests from the queue; a
    // reported failure ends the job.
    void ReceiveFromRanks(TUnitQueue& queue, bool wait) {
        while (const auto message = Context.Link->Receive(wait)) {
            switch (message->Kind) {
                case TRankLink::TKind::Failure:
                    Failed(message->Unit, message->Bytes);
                    break;
                case TRankLink::TKind::Request: {
                    const std::vector<long long> units =
                        queue.TakeNow(static_cast<std::size_t>(message->Unit));
                    Released += units.empty() ? 1 : 0;
                    Context.Link->AssignUnits(message->Source, units);
                    break;
                }
                default:
                    Keep(message->Unit, DecodeResult(message->Bytes));
            }
            if (wait) {
                return;
            }
        }
    }

    // Every result is in, and every other rank was told that no units are left.
    bool AllDone() const {
        return Complete() && (Context.Link == nullptr || Released == Context.Link->Size() - 1);
    }

    void Failed(long long unit, const std::string& message) {
        Failures.push_back(TUnitFailure{unit, message});
        ++Present;
    }

    bool Complete() const { return Present == static_cast<long long>(Results.size()); }
    long long PresentCount() const { return Present; }

private:
    const TJobContext& Context;
    std::vector<std::optional<TRealizationResult>>& Results;
    std::vector<TUnitFailure>& Failures;
    long long Present = 0;  // units finished or failed
    int Released = 0;       // ranks told that no units are left
};

int RunOnRankZero(const TJobContext& context, const std::vector<long long>& remaining,
                  std::vector<std::optional<TRealizationResult>>& results,
                  std::vector<TUnitFailure>& failures) {
    TGatherer gatherer(context, results, failures);
    TUnitQueue queue;
    queue.Add(remaining);
    queue.Close();
    TUnitWork work;
    work.Compute = [&](long long unit) {
        return RunUnit(context.Job, unit, context.StopRequested);
    };
    work.Finished = [&](long long unit, TRealizationResult&& result) {
        gatherer.Keep(unit, std::move(result));
    };
    work.Poll = [&] {
        if (context.Link != nullptr) {
            gatherer.ReceiveFromRanks(queue, false);
        }
        context.Progress(gatherer.PresentCount());
    };
    const TUnitRunOutcome outcome = RunUnits(queue, context.Job.Threads, work,
                                             context.StopRequested, PollInterval(context.Link));
    for (const TUnitFailure& failure : outcome.Failures) {
        gatherer.Failed(failure.Unit, failure.Message);
    }
    if (outcome.Stopped) {
        return 130;
    }
    while (!gatherer.AllDone()) {
        gatherer.ReceiveFromRanks(queue, true);
        context.Progress(gatherer.PresentCount());
    }
    std::sort(failures.begin(), failures.end(),
              [](const TUnitFailure& a, const TUnitFailure& b) { return a.Unit < b.Unit; });
    return 0;
}

// Another rank: asks rank 0 for units whenever fewer than one per thread wait, so that
// no thread idles while a request travels, and sends every result back.
int RunOnOtherRank(const TJobContext& context) {
    TUnitQueue queue;
    bool asked = false;
    bool exhausted = false;
    const auto want = static_cast<std::size_t>(context.Job.Threads);
    TUnitWork work;
    work.Compute = [&](long long unit) {
        return RunUnit(context.Job, unit, context.StopRequested);
    };
    work.Finished = [&](long long unit, TRealizationResult&& result) {
        context.Link->SendResult(unit, EncodeResult(result));
    };
    work.Poll = [&] {
        while (const auto assignment = context.Link->Receive(false)) {
            asked = false;
            exhausted = assignment->Units.empty();
            queue.Add(assignment->Units);
        }
        if (exhausted) {
            queue.Close();
        } else if (!asked && queue.Waiting() < want) {
            context.Link->RequestUnits(static_cast<long long>(want));
            asked = true;
        }
    };
    const TUnitRunOutcome outcome = RunUnits(queue, context.Job.Threads, work,
                                             context.StopRequested, PollInterval(context.Link));
    for (const TUnitFailure& failure : outcome.Failures) {
        context.Link->SendFailure(failure.Unit, failure.Message);
    }
    return outcome.Stopped ? 130 : 0;
}

}  // namespace

int RunJob(const TJobContext& context, const std::vector<long long>& remaining,
           std::vector<std::optional<TRealizationResult>>& results,
           std::vector<TUnitFailure>& failures) {
    if (context.Link != nullptr && context.Link->Rank() != 0) {
        return RunOnOtherRank(context);
    }
    return RunOnRankZero(context, remaining, results, failures);
}
