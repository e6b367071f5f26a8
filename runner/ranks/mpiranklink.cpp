// SPDX-License-Identifier: MIT
// The runner's ranks over Open MPI. Only the main thread of each rank calls MPI.
#include <mpi.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <list>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "launchedranks.h"
#include "ranklink.h"

namespace {

enum TTag : int {
    ResultTag = 1,
    FailureTag = 2,
    EndTag = 3,
    RequestTag = 4,
    AssignTag = 5,
    LeaveTag = 6
};

// An assignment of this many units stops the rank.
constexpr long long StopMark = -1;

class TMpiLink : public TRankLink {
public:
    TMpiLink(int* argc, char*** argv) {
        int provided = 0;
        MPI_Init_thread(argc, argv, MPI_THREAD_FUNNELED, &provided);
        MPI_Comm_rank(MPI_COMM_WORLD, &OwnRank);
        MPI_Comm_size(MPI_COMM_WORLD, &RankCount);
        MPI_Comm node;
        MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, OwnRank, MPI_INFO_NULL, &node);
        MPI_Comm_size(node, &NodeRanks);
        MPI_Comm_free(&node);
    }
    ~TMpiLink() override { MPI_Finalize(); }

    int Rank() const override { return OwnRank; }
    int Size() const override { return RankCount; }
    int RanksOnThisNode() const override { return NodeRanks; }

    void Broadcast(std::string& bytes) override {
        unsigned long long size = bytes.size();
        MPI_Bcast(&size, 1, MPI_UNSIGNED_LONG_LONG, 0, MPI_COMM_WORLD);
        bytes.resize(size);
        MPI_Bcast(bytes.data(), Count(size), MPI_BYTE, 0, MPI_COMM_WORLD);
    }

    int GreatestStatus(int status) override {
        int greatest = 0;
        MPI_Allreduce(&status, &greatest, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
        return greatest;
    }

    void SendResult(long long unit, const std::string& bytes) override {
        Send(0, ResultTag, unit, bytes);
    }
    void SendFailure(long long unit, const std::string& message) override {
        Send(0, FailureTag, unit, message);
    }

    void RequestUnits(long long count) override { Send(0, RequestTag, count, ""); }

    void AssignUnits(int rank, const std::vector<long long>& units) override {
        const auto* first = reinterpret_cast<const char*>(units.data());
        const std::string bytes(first, first + units.size() * sizeof(long long));
        Send(rank, AssignTag, static_cast<long long>(units.size()), bytes);
    }

    void SendStop(int rank) override { Send(rank, AssignTag, StopMark, ""); }

    void SendLeaving(int status) override { Send(0, LeaveTag, status, ""); }

    std::optional<TMessage> Receive(bool wait) override {
        for (;;) {
            StartReceiving();
            if (auto message = TakeReceived()) {
                return message;
            }
            if (!wait) {
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    int EndTogether(int status) override {
        if (OwnRank == 0) {
            for (int rank = 1; rank < RankCount; ++rank) {
                MPI_Send(&status, 1, MPI_INT, rank, EndTag, MPI_COMM_WORLD);
            }
            return status;
        }
        MPI_Status probed;
        Look(0, EndTag, true, probed);
        MPI_Recv(&status, 1, MPI_INT, 0, EndTag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        // A stop that crossed this rank's leaving is still to be taken.
        StartReceiving();
        for (TIncoming& incoming : Incoming) {
            MPI_Wait(&incoming.Request, MPI_STATUS_IGNORE);
        }
        Incoming.clear();
        return status;
    }

    [[noreturn]] void Abort(int status) override {
        MPI_Abort(MPI_COMM_WORLD, status);
        std::abort();
    }

private:
    // One message carries at most INT_MAX bytes.
    static int Count(unsigned long long size) {
        if (size > INT_MAX) {
            throw std::runtime_error("a result of more than 2 GiB cannot be sent between ranks");
        }
        return static_cast<int>(size);
    }

    // Whether a message is there; with `wait`, looks every millisecond until one is.
    // (Open MPI's blocking calls spin on their core.)
    static bool Look(int source, int tag, bool wait, MPI_Status& status) {
        for (;;) {
            int arrived = 0;
            MPI_Iprobe(source, tag, MPI_COMM_WORLD, &arrived, &status);
            if (arrived || !wait) {
                return arrived != 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // A message being received: rank 0 never blocks on one, so that a rank that dies
    // while sending leaves a receive that never ends instead of a rank 0 that hangs.
    struct TIncoming {
        int Source = 0;
        int Tag = 0;
        std::vector<char> Bytes;
        MPI_Request Request = MPI_REQUEST_NULL;
        bool Done = false;
    };

    // Begins receiving every message that has arrived (each matched once, by a matched
    // probe, so a later probe cannot find it again).
    void StartReceiving() {
        const int source = OwnRank == 0 ? MPI_ANY_SOURCE : 0;
        const int tag = OwnRank == 0 ? MPI_ANY_TAG : AssignTag;
        for (;;) {
            int arrived = 0;
            MPI_Message handle;
            MPI_Status status;
            MPI_Improbe(source, tag, MPI_COMM_WORLD, &arrived, &handle, &status);
            if (!arrived) {
                return;
            }
            int size = 0;
            MPI_Get_count(&status, MPI_BYTE, &size);
            TIncoming& incoming = Incoming.emplace_back();
            incoming.Source = status.MPI_SOURCE;
            incoming.Tag = status.MPI_TAG;
            incoming.Bytes.resize(static_cast<std::size_t>(size));
            MPI_Imrecv(incoming.Bytes.data(), size, MPI_BYTE, &handle, &incoming.Request);
        }
    }

    // The first received message whose source has no earlier message still arriving:
    // each rank's messages are taken in the order it sent them.
    std::optional<TMessage> TakeReceived() {
        std::set<int> arriving;
        for (auto incoming = Incoming.begin(); incoming != Incoming.end(); ++incoming) {
            if (!incoming->Done) {
                int done = 0;
                MPI_Test(&incoming->Request, &done, MPI_STATUS_IGNORE);
                incoming->Done = done != 0;
            }
            if (!incoming->Done || arriving.count(incoming->Source) != 0) {
                arriving.insert(incoming->Source);
                continue;
            }
            TMessage message = Decode(*incoming);
            Incoming.erase(incoming);
            return message;
        }
        return std::nullopt;
    }

    static TMessage Decode(const TIncoming& incoming) {
        TMessage message;
        message.Kind = incoming.Tag == FailureTag   ? TKind::Failure
                       : incoming.Tag == RequestTag ? TKind::Request
                       : incoming.Tag == AssignTag  ? TKind::Assignment
                       : incoming.Tag == LeaveTag   ? TKind::Leaving
                                                    : TKind::Result;
        message.Source = incoming.Source;
        std::memcpy(&message.Unit, incoming.Bytes.data(), sizeof message.Unit);
        message.Bytes.assign(incoming.Bytes.begin() + sizeof message.Unit, incoming.Bytes.end());
        message.Stop = message.Kind == TKind::Assignment && message.Unit == StopMark;
        if (message.Kind == TKind::Assignment) {
            message.Units.resize(message.Bytes.size() / sizeof(long long));
            for (std::size_t k = 0; k < message.Units.size(); ++k) {
                std::memcpy(&message.Units[k], message.Bytes.data() + k * sizeof(long long),
                            sizeof(long long));
            }
            message.Bytes.clear();
        }
        return message;
    }

    // A number (unit or count) and the payload, as one message.
    void Send(int rank, int tag, long long unit, const std::string& payload) {
        std::string bytes(sizeof unit, '\0');
        std::memcpy(bytes.data(), &unit, sizeof unit);
        bytes += payload;
        MPI_Send(bytes.data(), Count(bytes.size()), MPI_BYTE, rank, tag, MPI_COMM_WORLD);
    }

    int OwnRank = 0;
    int RankCount = 1;
    int NodeRanks = 1;
    std::list<TIncoming> Incoming;  // in the order they arrived
};

}  // namespace

std::unique_ptr<TRankLink> JoinRanks(int* argc, char*** argv) {
    if (!LaunchedAsRank()) {
        return nullptr;
    }
    return std::make_unique<TMpiLink>(argc, argv);
}
