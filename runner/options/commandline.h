// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "dynamicsoptions.h"
#include "rundescription.h"
#include "numericmaps.h"
#include "protocoloptions.h"
#include "runparameters.h"

struct TRunnerOptions {
    TRunParameters Parameters = DefaultParameters();  // texts only; converted later
    std::optional<std::uint32_t> Seed;                // none: the time of day
    long long Realizations = 1;
    int Threads = 0;  // 0: every core
    std::optional<std::string> OutputFolder;
    bool Json = false;
    bool Resume = false;                // continue the run journaled in the output folder
    bool Force = false;                 // replace another study in the output folder
    bool Quiet = false;                 // no progress on stderr
    TDynamicsOptions Dynamics;          // the window's unless asked otherwise
    std::optional<std::string> Notice;  // one line for stderr before the run
    // Every option that shapes the results, with its text: what makes a study the same.
    TStudyManifest Manifest;
    // --independent-points: each point of a scan its own realizations' seeds.
    bool IndependentPoints = false;
    bool MapsOfEvery = false;  // --maps all
    std::vector<TSnapshotRequest> Snapshots;
    std::string SnapshotsText;  // as given, for the journal's description
    // The field protocols beside the major loop; the field sequence file is read once the
    // points are known.
    TProtocolOptions Protocols;
    std::optional<std::string> FieldsFile;
};

// The program ends without running: help or version (status 0, text for stdout) or a
// usage error (status 2, one line for stderr).
struct TCommandLineExit {
    int Status = 0;
    std::string Output;
};

// Parses the runner's command line. Parameter texts are only stored here: converting
// them is the commands' business.
std::variant<TRunnerOptions, TCommandLineExit> ParseCommandLine(int argc, const char* const* argv);
