// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

// The work units one process still has to run, shared by its threads. Units may be
// added while they run (an MPI rank receives them from rank 0 in batches); once the
// queue is closed no more come, and a thread finding it empty is done.
class TUnitQueue {
public:
    void Add(const std::vector<long long>& units) {
        {
            const std::lock_guard lock(Mutex);
            Units.insert(Units.end(), units.begin(), units.end());
        }
        Changed.notify_all();
    }

    void Close() {
        {
            const std::lock_guard lock(Mutex);
            Closed = true;
        }
        Changed.notify_all();
    }

    // The next unit; waits while the queue is empty but open. Nothing when it is closed
    // and empty, or when `stop()` says so (looked at now and then while waiting).
    template <typename Stop>
    std::optional<long long> Take(Stop&& stop) {
        std::unique_lock lock(Mutex);
        while (Units.empty() && !Closed && !stop()) {
            Changed.wait_for(lock, std::chrono::milliseconds(20));
        }
        if (Units.empty() || stop()) {
            return std::nullopt;
        }
        const long long unit = Units.front();
        Units.pop_front();
        return unit;
    }

    // Up to `count` units at once, without waiting: rank 0 hands them to another rank.
    std::vector<long long> TakeNow(std::size_t count) {
        const std::lock_guard lock(Mutex);
        std::vector<long long> taken;
        while (taken.size() < count && !Units.empty()) {
            taken.push_back(Units.front());
            Units.pop_front();
        }
        return taken;
    }

    std::size_t Waiting() const {
        const std::lock_guard lock(Mutex);
        return Units.size();
    }

private:
    mutable std::mutex Mutex;
    std::condition_variable Changed;
    std::deque<long long> Units;
    bool Closed = false;
};
