// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <array>
#include <string>
#include <vector>

#include "headlessport.h"
#include "statistics.h"
#include "study.h"

struct TFigureName {
    const char* Key;    // name in files
    const char* Label;  // name in the table, as the window labels the box
};

inline constexpr std::array<TFigureName, FigureCount> FigureNames{{
    {"exchange_bias_shift", "E-B Shift"},
    {"coercivity", "Coercivity"},
    {"vertical_shift", "Vertical Shift"},
    {"open_end", "Open End"},
    {"up_fraction_at_hmin", "+1 spins at H_min"},
    {"down_fraction_at_hmax", "-1 spins at H_max"},
    {"surface_ratio", "Surface Ratio of Dilution"},
}};

// The mean loop: every realization sweeps the same fields, so the magnetizations of
// one branch's step k are averaged over the realizations.
struct TMeanLoopPoint {
    bool Ascending;
    long long Step;
    double Field;
    TMeanAndError Magnetization;
};

struct TStudySummary {
    std::array<TMeanAndError, FigureCount> Figures;
    // The research figures (figures/researchfigures.h) over the realizations that define them.
    std::array<TMeanAndError, ResearchFigureCount> Research;
    std::vector<TMeanLoopPoint> MeanLoop;
    // The loop figures of the mean loop itself (the first LoopFigureCount entries).
    TResearchValues MeanLoopFigures;
};

TStudySummary Summarize(std::span<const TRealizationResult> results);

// The summary of a study's results. The adiabatic dynamics put a loop point at every
// avalanche, at fields of each realization's own; their mean loop is formed on the fields
// of the window's field steps (--steps) that lie within [Hmin, H0], where each
// realization's magnetization is the one after every avalanche up to that field.
TStudySummary Summarize(const TStudy& study, std::span<const TRealizationResult> results);
