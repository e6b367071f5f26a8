// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "headlessport.h"
#include "study.h"

// The files and summary parts of the field protocols. Numbers are the shortest texts that
// read back as the same doubles; realizations, loops and steps count from 0.

// forc.csv: realization,seed,hr,h,magnetization: every curve of every realization, curves
// in rising H_r, each from its first field (H = H_r) up to H0.
std::string ForcCsv(const TStudy& study, std::span<const TRealizationResult> results);
// forc-mean.csv: hr,h,magnetization,standard_error,realizations, in the same order.
std::string ForcMeanCsv(std::span<const TRealizationResult> results);
// minor.csv: realization,seed,loop,branch,step,field,magnetization.
std::string MinorCsv(const TStudy& study, std::span<const TRealizationResult> results);
// sequence.csv: realization,seed,step,field,magnetization: a row after every field.
std::string SequenceCsv(const TStudy& study, std::span<const TRealizationResult> results);

// summary.json's "forc", "minor" and "sequence", for the protocols the study ran.
void AddProtocolSummary(nlohmann::ordered_json& json, const TStudy& study,
                        std::span<const TRealizationResult> results);

// Lines for the summary table.
std::string ProtocolTableLines(const TStudy& study, std::span<const TRealizationResult> results);

// The files above, and the FORC distribution's (forcfiles.h).
void WriteProtocolFiles(const std::filesystem::path& folder, const TStudy& study,
                        std::span<const TRealizationResult> results);
