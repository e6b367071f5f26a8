// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "study.h"

// window.png: a study's realization 0 as the window shows it after its three clicks,
// drawn by the window program (exchange-bias --render-png), which alone links the GUI
// libraries. The runner runs without it and then says why the picture is missing.

inline constexpr const char* WindowProgramName = "exchange-bias";

// The window program beside the runner (in `runnerFolder`, when absolute), else in the
// first absolute folder of `searchPath` (PATH's form) that holds it; nothing when none does.
std::optional<std::filesystem::path> FindWindowProgram(const std::filesystem::path& runnerFolder,
                                                       const std::string& searchPath);

// The window program's arguments (the first its name) that draw the study's realization 0
// to standard output: the seed, and each box's text as one "--option=text" word, so that
// no text can pass for an option. A range value becomes a text the window reads back as
// exactly that value; nothing when no text does (the picture would show another run).
std::optional<std::vector<std::string>> WindowPictureArguments(const TRunParameters& parameters,
                                                               std::uint32_t seed);

// The window program's whole environment: the offscreen platform and a fixed locale,
// nothing of the caller's that could change a pixel; only a sanitizer build's options
// pass through.
std::vector<std::string> WindowPictureEnvironment();

// Writes folder/window.png for each study the window shows (its own dynamics, N <= 300).
// When the window program is missing or fails, says why in one line on stderr and tries
// no further study: the run's other files do not depend on it. Throws std::runtime_error
// when window.png cannot be written, like every other file.
class TWindowPictures {
public:
    // `point` names a scan's point folder, empty for a plain run.
    void Write(const std::filesystem::path& folder, const TStudy& study, const std::string& point);

private:
    void GiveUp(const std::string& point, const std::string& why);

    bool Looked = false;
    bool GaveUp = false;
    std::optional<std::filesystem::path> Program;
};
