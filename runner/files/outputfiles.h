// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "atomicfile.h"
#include "study.h"
#include "studysummary.h"

// The texts of the runner's output files and its summary table. Every number is the
// shortest text that reads back as the same double, so files are exact and identical
// whatever the thread count.

// Every parameter's text and value (null for a text that is no number), as summary.json
// holds them, and the dynamics, start, edges and loops.
nlohmann::ordered_json ParametersJson(const TRunParameters& parameters);
nlohmann::ordered_json DynamicsJson(const TDynamicsOptions& options);

std::string SummaryJson(const TStudy& study, std::span<const TRealizationResult> results,
                        const TStudySummary& summary);
// The figures, research figures and mean-loop figures of a summary, as summary.json
// holds them ("figures", "research_figures", "mean_loop").
void AddSummaryFigures(nlohmann::ordered_json& json, const TStudySummary& summary);
// "r,seed,": the realization's columns that start the rows of every file of points.
std::string RealizationColumns(const TStudy& study, std::size_t r);
// The mean, standard error and count of a figure, as summary.json holds them.
nlohmann::ordered_json StatisticsJson(const TMeanAndError& statistics);
std::string LoopCsv(const TStudy& study, std::span<const TRealizationResult> results);
std::string MeanLoopCsv(const TStudySummary& summary);
std::string SummaryTable(const TStudy& study, const TStudySummary& summary);


inline constexpr const char* ProgramName = "exchange-bias-run";
