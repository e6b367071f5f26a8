// SPDX-License-Identifier: MIT
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "commandline.h"
#include "outputfiles.h"
#include "studyrun.h"

namespace {

std::atomic<bool> StopRequested{false};

// Writes the text to stdout; a write error (a full disk, a closed pipe) is reported.
bool PrintSummary(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
        return true;
    }
    std::cerr << ProgramName << ": cannot write to standard output: " << std::strerror(errno)
              << '\n';
    return false;
}

void RequestStop(int) {
    StopRequested = true;
}

// The program's voice: the summary on stdout, messages and progress on stderr.
TRunVoice StandardStreams() {
    TRunVoice voice;
    voice.Summary = PrintSummary;
    voice.Message = [](const std::string& line) {
        std::cerr << ProgramName << ": " << line << '\n';
    };
    voice.Progress = StandardErrorProgress();
    return voice;
}

}  // namespace

// From the start, before the libraries' own start-up: a stop at any moment ends the run
// with 130, its journal kept.
__attribute__((constructor(101))) static void CatchStops() {
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
}

int main(int argc, char* argv[]) {
    std::unique_ptr<TRankLink> link;
    try {
        link = JoinRanks(&argc, &argv);
    } catch (const std::exception& error) {
        std::cerr << ProgramName << ": " << error.what() << '\n';
        return 2;
    }
    const bool rankZero = link == nullptr || link->Rank() == 0;
    const auto parsed = ParseCommandLine(argc, argv);
    if (const auto* exit = std::get_if<TCommandLineExit>(&parsed)) {
        if (rankZero && exit->Status != 0) {
            std::cerr << exit->Output;
        }
        return rankZero && exit->Status == 0 && !PrintSummary(exit->Output) ? 1 : exit->Status;
    }
    return RunStudy(std::get<TRunnerOptions>(parsed), link.get(), StopRequested, StandardStreams());
}
