// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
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
// own. Throws std::runtime_error, or TStopRequested between points once `stop` is set.
void WriteRunFiles(const std::filesystem::path& folder, const TScanJob& job,
                   const std::vector<TRealizationResult>& results,
                   const TPointFailures& failures = {}, const std::atomic<bool>* stop = nullptr);

// The summary for stdout: a table, or JSON. A scan lists every point with its status
// ("point-002: failed: ..." above its table; in JSON an array whose entries start with
// "point" and "status", a failed one's with its "message" and parameter texts). Throws
// TStopRequested between points once `stop` is set.
std::string RunSummary(const TScanJob& job, const std::vector<TRealizationResult>& results,
                       bool json, const TPointFailures& failures = {},
                       const std::atomic<bool>* stop = nullptr);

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
