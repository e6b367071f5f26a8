// SPDX-License-Identifier: MIT
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>

// Realizations done, elapsed and remaining time, on one line of the terminal.
class TProgressLine {
public:
    TProgressLine(long long total, long long already, bool shown)
        : Total(total),
          Already(already),
          Shown(shown && isatty(STDERR_FILENO) != 0),
          Start(Clock::now()) {}

    void Update(long long done) {
        if (!Shown) {
            return;
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - Start).count();
        const long long fresh = done - Already;
        const double remaining =
            fresh > 0 ? elapsed * static_cast<double>(Total - done) / fresh : 0;
        std::fprintf(stderr, "\r%lld/%lld realizations, %.0f s elapsed, %s%.0f s remaining   ",
                     done, Total, elapsed, fresh > 0 ? "" : "? ", remaining);
        std::fflush(stderr);
    }
    void Finish() {
        if (Shown) {
            std::fputc('\n', stderr);
        }
    }

private:
    using Clock = std::chrono::steady_clock;
    long long Total;
    long long Already;
    bool Shown;
    Clock::time_point Start;
};
