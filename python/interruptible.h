// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <functional>

// Runs `work` on a thread of its own while the calling thread, which holds Python's GIL,
// waits with the GIL released and wakes every 50 ms to look for a signal (Ctrl+C raises
// KeyboardInterrupt) and to call `poll` (progress) with the GIL held. A signal, or an
// exception from `poll`, sets the stop flag that the engines look at every field step;
// once the work has ended, that Python exception is raised. An exception of the work itself
// is rethrown on the calling thread.
void RunInterruptibly(const std::function<void(const std::atomic<bool>& stop)>& work,
                      const std::function<void()>& poll);
