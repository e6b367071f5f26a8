// SPDX-License-Identifier: MIT
#include "interruptible.h"

#include <pybind11/pybind11.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace py = pybind11;

// Keeps Python responsive during a long computation by moving the work to a second thread and
// polling from the calling one. The two threads share the stop flag, the done flag under the
// mutex, and the work's exception, which is read only after the join.
void RunInterruptibly(const std::function<void(const std::atomic<bool>& stop)>& work,
                      const std::function<void()>& poll) {
    std::atomic<bool> stop{false};
    std::exception_ptr failure;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread worker([&] {
        try {
            work(stop);
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard lock(mutex);
        done = true;
        ended.notify_all();
    });
    std::optional<py::error_already_set> pending;
    for (;;) {
        {
            const py::gil_scoped_release released;
            std::unique_lock lock(mutex);
            if (ended.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; })) {
                break;
            }
        }
        // After the first Python exception the loop only waits for the work to end; no further
        // signal check or poll could replace that exception.
        if (pending) {
            continue;
        }
        try {
            if (PyErr_CheckSignals() != 0) {
                throw py::error_already_set();
            }
            if (poll) {
                poll();
            }
        } catch (py::error_already_set& error) {
            pending = std::move(error);
            stop = true;
        }
    }
    worker.join();
    // The Python exception wins over one thrown by the work.
    if (pending) {
        throw *pending;
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}
