// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>
#include <string>

// Realizations done, elapsed and remaining time on stderr: one line kept current on a
// terminal; otherwise (a batch log, an MPI job's output) a line a minute and one at the
// end. For lattices too large to finish a realization between two lines, the share of
// field steps swept as well.

// Where the progress goes: a writer of text, and whether it is a terminal (a line kept
// current) or a log (a line now and then).
struct TProgressOutput {
    std::function<void(const std::string& text)> Write;
    bool Terminal = false;
};

// Standard error, a terminal when it is one.
TProgressOutput StandardErrorProgress();

class TProgressLine {
public:
    // `fieldStepsPerUnit` > 0 shows the share of field steps of the units to run.
    TProgressLine(long long total, long long already, bool shown, long long fieldStepsPerUnit,
                  std::chrono::milliseconds logInterval = std::chrono::minutes(1),
                  TProgressOutput output = StandardErrorProgress());

    void Update(long long done);
    void Finish(long long done);

private:
    using Clock = std::chrono::steady_clock;
    std::string Text(long long done) const;

    long long Total;
    long long Already;
    bool Shown;
    TProgressOutput Output;
    long long FieldStepsPerUnit;
    long long SweptAtStart;
    std::chrono::milliseconds LogInterval;
    Clock::time_point Start;
    Clock::time_point LastLine;
};
