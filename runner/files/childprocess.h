// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// What a program run to its end left: its standard output and error, and how it ended.
struct TChildOutcome {
    std::string Output;
    std::string Errors;
    int ExitStatus = -1;  // its exit status, or -1 when a signal ended it
    int Signal = 0;       // the signal that ended it, or 0

    bool Succeeded() const { return ExitStatus == 0; }
    // "exit status 1" or "killed by signal 9", with the last line of its standard error.
    std::string Failure() const;
};

// Runs the program with exactly these arguments (arguments[0] its name) and this
// environment ("NAME=value" each), never through a shell, with standard input from
// /dev/null, and waits for it. Throws std::runtime_error when it cannot be started.
TChildOutcome RunProgram(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment);
