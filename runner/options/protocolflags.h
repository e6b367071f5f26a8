// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "dynamicsoptions.h"
#include "protocoloptions.h"

namespace CLI {
class App;
}

// The runner's options of the field protocols beside the major loop, as given on the
// command line.
struct TProtocolFlags {
    std::string Forc;  // HR_START:HR_STOP:COUNT
    std::string Smoothing = "3";
    std::string Minor;   // HA:HB:COUNT
    std::string Fields;  // a file of fields
};

void AddProtocolFlags(CLI::App& app, TProtocolFlags& flags);

// Whether the flags ask for a protocol on the loop's field grid (--forc, --minor), which
// the adiabatic dynamics then take from --steps.
bool UsesFieldGrid(const CLI::App& app);

// The protocols the flags ask for (the field sequence file is only named: it is read when
// the points are known, protocolinputs.h), or the usage error that refuses them.
struct TProtocolChoice {
    TProtocolOptions Options;
    std::optional<std::string> FieldsFile;
    std::optional<std::string> Error;  // one line, for exit status 2
};
TProtocolChoice ChooseProtocols(const CLI::App& app, const TProtocolFlags& flags,
                                TDynamics dynamics);

// The "--fields" entry of a study's manifest: the file's name as given and a digest of its
// bytes, so that a study continued or extended with a changed file is another study.
std::string FieldsManifestText(const std::string& file);
