// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "headlessport.h"
#include "scanjob.h"

// Rank 0's (or the single process's) last step: the files and the summary on stdout,
// made from every unit's result in unit order.

// Why each point failed, by point; an empty text (or no entry) for a point that did not.
using TPointFailures = std::vector<std::string>;

// Without a scan the run's files go into the folder itself; a scan writes one subfolder
// per point with that point's files, and scan.csv. A failed point has no files of its
// own. Throws std::runtime_error.
void WriteRunFiles(const std::filesystem::path& folder, const TScanJob& job,
                   const std::vector<TRealizationResult>& results,
                   const TPointFailures& failures = {});

// The summary for stdout: a table, or JSON (for a scan, one per point that did not fail).
std::string RunSummary(const TScanJob& job, const std::vector<TRealizationResult>& results,
                       bool json, const TPointFailures& failures = {});

// scan.csv: per point, its folder, the seven parameter values, the dynamics, start, edges,
// loops, seed, realizations and independent points of the study, the mean, standard error
// and count of every figure, then its status ("done" or "failed") and the failure.
std::string ScanCsv(const TScanJob& job, const std::vector<TRealizationResult>& results,
                    const TPointFailures& failures = {});

// The scan's own summary.json: the options its points share and, per point, its folder,
// parameters (text and value) and status.
std::string ScanSummaryJson(const TScanJob& job, const TPointFailures& failures = {});

// Whether the point failed.
bool PointFailed(const TPointFailures& failures, std::size_t point);
