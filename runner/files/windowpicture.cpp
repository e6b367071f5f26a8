// SPDX-License-Identifier: MIT
#include "windowpicture.h"

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <system_error>

#include "childprocess.h"
#include "outputfiles.h"
#include "scanvalues.h"
#include "textconversion.h"

namespace {

bool IsExecutableFile(const std::filesystem::path& path) {
    // The error code turns a missing or unreadable path into false instead of an exception. The
    // regular-file test matters because X_OK also holds for a folder that may be searched.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0;
}

// The folder of the running program; nothing where /proc is not mounted.
std::optional<std::filesystem::path> OwnFolder() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::nullopt;
    }
    return self.parent_path();
}

// A text the window's conversion reads as exactly this value: the shortest one that
// reads back with strtold, else one with more digits; nothing if none does.
std::optional<std::string> TextReadAs(long double value) {
    std::optional<std::string> text = ShortestExtendedText(value);
    // Each pass tests the text at hand and only then forms the next one, so the texts tested are
    // the shortest, then those of 18 to 23 significant digits. A NaN equals nothing, itself
    // included, and so ends with no text.
    for (int digits = 18; digits <= 24; ++digits) {
        if (TextToReal(ToUtf32(*text), U'.') == value) {
            return text;
        }
        char buffer[64];
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                                std::chars_format::general, digits);
        text = std::string(buffer, end);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> FindWindowProgram(const std::filesystem::path& runnerFolder,
                                                       const std::string& searchPath) {
    // A relative folder would depend on where the run was started.
    if (runnerFolder.is_absolute() && IsExecutableFile(runnerFolder / WindowProgramName)) {
        return runnerFolder / WindowProgramName;
    }
    // With "/a:/b" the passes cover positions 0 to 2 and 3 to 5; then start is 6, past the size of
    // 5, and the loop ends. min turns find's npos into the end of the text. Empty entries, which a
    // shell takes as the current folder, are not absolute and are skipped.
    for (std::size_t start = 0; start <= searchPath.size();) {
        const std::size_t end = std::min(searchPath.find(':', start), searchPath.size());
        const std::filesystem::path folder = searchPath.substr(start, end - start);
        if (folder.is_absolute() && IsExecutableFile(folder / WindowProgramName)) {
            return folder / WindowProgramName;
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> WindowPictureArguments(const TRunParameters& parameters,
                                                               std::uint32_t seed) {
    std::vector<std::string> arguments = {WindowProgramName, "--render-png=-",
                                          "--seed=" + std::to_string(seed)};
    for (int k = 0; k < ParameterCount; ++k) {
        // The text as given is used unless the parameter has an exact value, which must survive
        // the trip through text unchanged.
        std::optional<std::string> text = parameters.Texts[k];
        if (parameters.Exact[k]) {
            text = TextReadAs(*parameters.Exact[k]);
            if (!text) {
                return std::nullopt;
            }
        }
        arguments.push_back(std::string(ParameterOptions[k].Option) + "=" + *text);
    }
    return arguments;
}

std::vector<std::string> WindowPictureEnvironment() {
    std::vector<std::string> environment = {"QT_QPA_PLATFORM=offscreen", "LC_ALL=C.UTF-8"};
    // A variable that is not set is left out rather than passed on empty.
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) {
            environment.push_back(std::string(name) + "=" + value);
        }
    }
    return environment;
}

void TWindowPictures::Write(const std::filesystem::path& folder, const TStudy& study,
                            const std::string& point) {
    // The window shows its own dynamics only.
    if (GaveUp || study.Parameters.Size > MaxLatticeSize ||
        study.Dynamics.Dynamics != TDynamics::Window) {
        return;
    }
    const std::optional<std::vector<std::string>> arguments =
        WindowPictureArguments(study.Parameters, study.SeedOf(0));
    // Skips this study alone, without GiveUp: another point's values may well have texts that read
    // back.
    if (!arguments) {
        return;
    }
    // Looked is set whether or not a program turns up, so the search is made once per object.
    // Without /proc the runner's folder is an empty path, which is not absolute, and only PATH is
    // searched.
    if (!Looked) {
        const char* searchPath = std::getenv("PATH");
        Program = FindWindowProgram(OwnFolder().value_or(""), searchPath ? searchPath : "");
        Looked = true;
    }
    if (!Program) {
        GiveUp(point, std::string("no window program ") + WindowProgramName + " beside " +
                          ProgramName + " or on PATH");
        return;
    }
    TChildOutcome outcome;
    try {
        // Only the child's run is inside the try. WriteFileAtomically stays outside, so that a
        // failed write reaches the caller instead of passing for a failure of the window program.
        outcome = RunProgram(*Program, *arguments, WindowPictureEnvironment());
    } catch (const std::runtime_error& error) {
        GiveUp(point, error.what());
        return;
    }
    if (!outcome.Succeeded()) {
        GiveUp(point, Program->string() + " failed: " + outcome.Failure());
        return;
    }
    WriteFileAtomically(folder / "window.png", outcome.Output);
}

void TWindowPictures::GiveUp(const std::string& point, const std::string& why) {
    // Ends the attempts for all later points, which is why a scan's message reads like "window.png
    // not written from point-002 on". For a plain run the point is empty and that part is left
    // out.
    GaveUp = true;
    std::cerr << ProgramName << ": window.png not written"
              << (point.empty() ? "" : " from " + point + " on") << ": " << why << '\n';
}
