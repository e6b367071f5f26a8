// SPDX-License-Identifier: MIT
#include "progressline.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "outputfiles.h"
#include "sweptsteps.h"

// Formats a run's progress and writes it through a replaceable output, by default standard error
// with a flush after each text. The constructor records the start time and the shared counter of
// swept steps, Update reports progress measured against them, and Finish closes the display.
TProgressOutput StandardErrorProgress() {
    return {[](const std::string& text) {
                std::fputs(text.c_str(), stderr);
                std::fflush(stderr);
            },
            isatty(STDERR_FILENO) != 0};
}

// Shown is declared before Output, so output.Write is tested before output is moved from. LastLine
// starts at Start, which puts the first log line at least one interval in.
TProgressLine::TProgressLine(long long total, long long already, bool shown,
                             long long fieldStepsPerUnit, std::chrono::milliseconds logInterval,
                             TProgressOutput output)
    : Total(total),
      Already(already),
      Shown(shown && output.Write),
      Output(std::move(output)),
      FieldStepsPerUnit(fieldStepsPerUnit),
      SweptAtStart(SweptFieldSteps().load()),
      LogInterval(logInterval),
      Start(Clock::now()),
      LastLine(Start) {}

std::string TProgressLine::Text(long long done) const {
    const double elapsed = std::chrono::duration<double>(Clock::now() - Start).count();
    const long long fresh = done - Already;
    char text[200];
    int length = std::snprintf(text, sizeof text, "%lld/%lld realizations, %.0f s elapsed", done,
                               Total, elapsed);
    if (FieldStepsPerUnit > 0 && Total > Already) {
        const double swept = static_cast<double>(SweptFieldSteps().load() - SweptAtStart);
        // Counts only the units still to run: with 1000 steps per unit, Total 10 and Already 4,
        // 1500 swept steps are 25.0%.
        const double share =
            swept / (static_cast<double>(FieldStepsPerUnit) * static_cast<double>(Total - Already));
        length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length),
                                ", %.1f%% of the field steps", 100 * std::min(1.0, share));
    }
    // The rate comes from this run's units alone: Total 10, Already 4 and done 6 after 20 s give
    // 20 * 4 / 2 = 40 s.
    if (fresh > 0) {
        std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length),
                      ", %.0f s remaining",
                      elapsed * static_cast<double>(Total - done) / static_cast<double>(fresh));
    } else if (done < Total) {
        std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length),
                      ", remaining time not yet known");
    }
    return text;
}

void TProgressLine::Update(long long done) {
    if (!Shown) {
        return;
    }
    if (Output.Terminal) {
        // The carriage return overwrites the old line; the spaces hide up to three characters left
        // from a longer one.
        Output.Write(std::string(1, '\r').append(Text(done)).append("   "));
    } else if (Clock::now() - LastLine >= LogInterval) {
        Output.Write(std::string(ProgramName) + ": " + Text(done) + "\n");
        LastLine = Clock::now();
    }
}

void TProgressLine::Finish(long long done) {
    if (!Shown) {
        return;
    }
    if (Output.Terminal) {
        // Only ends the kept line: `done` is not printed here, so the last Update's text stands.
        Output.Write("\n");
    } else if (Clock::now() - Start >= LogInterval) {
        Output.Write(std::string(ProgramName) + ": " + Text(done) + "\n");
    }
}
