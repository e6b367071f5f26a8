// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "headlessport.h"
#include "study.h"

// The files and summary parts of the relaxed and adiabatic dynamics. Numbers are the
// shortest texts that read back as the same doubles; loops and realizations count from 0.

// The dynamics, start, edges and loops of the study, the figures of every later loop and,
// for the adiabatic dynamics, the mean avalanche sizes.
void AddDynamicsSummary(nlohmann::ordered_json& json, const TStudy& study,
                        std::span<const TRealizationResult> results);

// Lines for the summary table: the mean avalanche sizes (adiabatic dynamics only), and
// the mean durations and spanning avalanches when each avalanche is kept.
std::string DynamicsTableLines(const TStudy& study, std::span<const TRealizationResult> results);

// loops.csv (more than one loop): realization,seed,loop,branch,step,field,magnetization;
// avalanches.csv (every avalanche kept): realization,seed,loop,branch,field,size,duration,
// spans (1 or 0); avalanche-durations.csv (every avalanche kept):
// branch,duration_min,duration_max,count,density;
// avalanche-sizes.csv (adiabatic): branch,size_min,size_max,count,density.
void WriteDynamicsFiles(const std::filesystem::path& folder, const TStudy& study,
                        std::span<const TRealizationResult> results);
