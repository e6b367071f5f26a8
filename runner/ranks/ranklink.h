// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The ranks of an MPI job as the runner uses them: rank 0 reads the journal, deals out
// the units in small batches as the other ranks ask for them (so faster ranks take more),
// gathers every unit's result and alone writes files; the other ranks compute the units
// they are given and send each result to rank 0.
class TRankLink {
public:
    virtual ~TRankLink() = default;

    virtual int Rank() const = 0;
    virtual int Size() const = 0;
    // Ranks sharing this rank's node, for the default thread count.
    virtual int RanksOnThisNode() const = 0;

    // Rank 0's bytes, on every rank.
    virtual void Broadcast(std::string& bytes) = 0;
    // The greatest of every rank's status, on every rank.
    virtual int GreatestStatus(int status) = 0;

    // To rank 0: a finished unit's encoded result, a failed unit's message, or a request
    // for up to `count` more units.
    virtual void SendResult(long long unit, const std::string& bytes) = 0;
    virtual void SendFailure(long long unit, const std::string& message) = 0;
    virtual void RequestUnits(long long count) = 0;
    // From rank 0: units for a rank to run; none means there are no more.
    virtual void AssignUnits(int rank, const std::vector<long long>& units) = 0;
    // From rank 0: stop computing (an assignment whose Stop is set). It travels behind the
    // assignments already sent, so the rank drains them on its way out.
    virtual void SendStop(int rank) = 0;
    // To rank 0, a rank's last message: it has sent every result and failure and computes
    // nothing more; 130 when it was stopped.
    virtual void SendLeaving(int status) = 0;

    enum class TKind { Result, Failure, Request, Assignment, Leaving };
    struct TMessage {
        TKind Kind = TKind::Result;
        int Source = 0;
        bool Stop = false;             // an assignment that stops the rank
        long long Unit = 0;            // the unit of a result or failure; a request's count;
                                       // a leaving rank's status
        std::string Bytes;             // the encoded result, or the failure's message
        std::vector<long long> Units;  // an assignment's units
    };
    // The next message for this rank (rank 0: from any rank; the others: assignments);
    // without `wait`, nothing if none is there. Waiting sleeps between looks, leaving the
    // cores to the ranks still computing.
    virtual std::optional<TMessage> Receive(bool wait) = 0;

    // The end of a job: rank 0, once its files are written, releases the others with its
    // status, which they wait for without spinning on a core and return; every rank then
    // leaves MPI cleanly.
    virtual int EndTogether(int status) = 0;

    // Ends every rank of the job with the status, at once: only when a rank cannot go on
    // (its journal cannot be written, another rank died).
    [[noreturn]] virtual void Abort(int status) = 0;
};

// Joins the MPI job when the program was started by mpirun or srun; nothing for a
// process started on its own. Throws std::runtime_error when the program was started as
// several ranks but built without MPI.
std::unique_ptr<TRankLink> JoinRanks(int* argc, char*** argv);
