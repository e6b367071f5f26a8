/*
 * Computes the units a job still lacks, in one process or shared among ranks, and returns the exit
 * code. RunJob deals each rank its share; the ranks other than 0 send their encoded results to
 * rank 0, where TGatherer journals them and puts them into `results`. Only rank 0, or the single
 * process, fills that vector. A unit's failure ends the whole job, while a stop returns 130 and
 * leaves the journal in place.
 */
#include "jobrun.h"

#include <cstdlib>

#include "resultcodec.h"
#include "unitrunner.h"

namespace {

// This rank's share: every Size-th remaining unit, starting at its rank.
std::vector<long long> Share(const std::vector<long long>& remaining, const TRankLink* link) {
    if (link == nullptr) {
        return remaining;
    }
    std::vector<long long> own;
    // Dealing in turn needs no messages, provided all ranks hold the same list: of 7 remaining
    // units, rank 1 of 3 takes positions 1 and 4. A rank beyond the end of the list gets no units.
    for (std::size_t k = static_cast<std::size_t>(link->Rank()); k < remaining.size();
         k += static_cast<std::size_t>(link->Size())) {
        own.push_back(remaining[k]);
    }
    return own;
}

// Rank 0's (or the single process's) side: keeps and journals every result.
class TGatherer {
public:
    TGatherer(const TJobContext& context, std::vector<std::optional<TRealizationResult>>& results)
        : Context(context), Results(results) {
        // Results that were there before this run count as present, since Complete compares with
        // the full number of units.
        for (const auto& result : results) {
            Present += result.has_value() ? 1 : 0;
        }
    }

    // Encoding must come before the move, which empties `result`. Each unit may be kept only once
    // and only if its slot was empty: a second time would raise Present again and upset the
    // equality that Complete tests.
    void Keep(long long unit, TRealizationResult&& result) {
        if (Context.Journal != nullptr) {
            Context.Journal->Append(unit, EncodeResult(result));
        }
        Results[static_cast<std::size_t>(unit)] = std::move(result);
        ++Present;
    }

    // Takes what the other ranks sent; a reported failure ends the job.
    void ReceiveFromRanks(bool wait) {
        // Without `wait` this takes everything that has arrived and returns at once. With it, it
        // returns after one result, so that the caller can check Complete first; waiting again
        // after the last result would never end.
        while (const auto message = Context.Link->Receive(wait)) {
            if (message->Failure) {
                Failed(message->Unit, message->Bytes);
            }
            Keep(message->Unit, DecodeResult(message->Bytes));
            if (wait) {
                return;
            }
        }
    }

    // Needs a link, as it ends the other ranks too. The report and the removal of the journal come
    // before Abort, after which nothing more runs.
    [[noreturn]] void Failed(long long unit, const std::string& message) {
        Context.Report(UnitName(Context.Job, Context.Options, unit) + ": " + message);
        if (Context.Journal != nullptr) {
            Context.Journal->Remove();
        }
        Context.Link->Abort(1);
        std::abort();  // not reached: Abort ends the process
    }

    bool Complete() const { return Present == static_cast<long long>(Results.size()); }
    long long PresentCount() const { return Present; }

private:
    const TJobContext& Context;
    std::vector<std::optional<TRealizationResult>>& Results;
    long long Present = 0;
};

int RunOnRankZero(const TJobContext& context, const std::vector<long long>& own,
                  std::vector<std::optional<TRealizationResult>>& results) {
    TGatherer gatherer(context, results);
    TUnitWork work;
    work.Compute = [&](long long unit) {
        return RunUnit(context.Job, unit, context.StopRequested);
    };
    work.Finished = [&](long long unit, TRealizationResult&& result) {
        gatherer.Keep(unit, std::move(result));
    };
    // Takes in the other ranks' results without blocking while this rank's own units are still
    // being computed.
    work.Poll = [&] {
        if (context.Link != nullptr) {
            gatherer.ReceiveFromRanks(false);
        }
        context.Progress(gatherer.PresentCount());
    };
    const TUnitRunOutcome outcome = RunUnits(own, context.Job.Threads, work, context.StopRequested);
    if (outcome.Failure) {
        // With a link, Failed does not return; the lines after this are for the single process,
        // which can end normally with 1.
        if (context.Link != nullptr) {
            gatherer.Failed(outcome.Failure->Unit, outcome.Failure->Message);
        }
        context.Report(UnitName(context.Job, context.Options, outcome.Failure->Unit) + ": " +
                       outcome.Failure->Message);
        if (context.Journal != nullptr) {
            context.Journal->Remove();
        }
        return 1;
    }
    if (outcome.Stopped) {
        return 130;
    }
    // Rank 0's own share is done here, but others may still be computing; it waits for one result
    // at a time until every slot is filled.
    while (context.Link != nullptr && !gatherer.Complete()) {
        gatherer.ReceiveFromRanks(true);
        context.Progress(gatherer.PresentCount());
    }
    return 0;
}

int RunOnOtherRank(const TJobContext& context, const std::vector<long long>& own) {
    TUnitWork work;
    work.Compute = [&](long long unit) {
        return RunUnit(context.Job, unit, context.StopRequested);
    };
    work.Finished = [&](long long unit, TRealizationResult&& result) {
        context.Link->SendResult(unit, EncodeResult(result));
    };
    const TUnitRunOutcome outcome = RunUnits(own, context.Job.Threads, work, context.StopRequested);
    // Rank 0 alone reports a failure and ends the job, so this rank hands over the message and
    // waits to be ended.
    if (outcome.Failure) {
        context.Link->SendFailure(outcome.Failure->Unit, outcome.Failure->Message);
        context.Link->AwaitAbort();
    }
    return outcome.Stopped ? 130 : 0;
}

}  // namespace

int RunJob(const TJobContext& context, const std::vector<long long>& remaining,
           std::vector<std::optional<TRealizationResult>>& results) {
    const std::vector<long long> own = Share(remaining, context.Link);
    // `results` is not passed on here: on these ranks it stays as the caller gave it.
    if (context.Link != nullptr && context.Link->Rank() != 0) {
        return RunOnOtherRank(context, own);
    }
    return RunOnRankZero(context, own, results);
}
