// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "headlessport.h"
#include "scanjob.h"

// Rank 0's (or the single process's) last step: the files and the summary on stdout,
// made from every unit's result in unit order.

// Without a scan the run's files go into the folder itself; a scan writes one subfolder
// per point with that point's files, and scan.csv. Throws std::runtime_error.
void WriteRunFiles(const std::filesystem::path& folder, const TScanJob& job,
                   const std::vector<TRealizationResult>& results);

// The summary for stdout: a table, or JSON (for a scan, one per point).
std::string RunSummary(const TScanJob& job, const std::vector<TRealizationResult>& results,
                       bool json);

// scan.csv: per point, its folder, the seven parameter values, then the mean, standard
// error and count of every figure.
std::string ScanCsv(const TScanJob& job, const std::vector<TRealizationResult>& results);
