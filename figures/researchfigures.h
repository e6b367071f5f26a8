// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <optional>

#include "domains.h"
#include "loopfigures.h"

// The research figures of one run, in the order in which files, tables and the window's
// "Copy results" list them: the eight of the loop, then the domains at each branch end.
enum class TResearchFigure {
    HcDown,
    HcUp,
    BiasField,
    CoerciveField,
    RemanenceDown,
    RemanenceUp,
    RemanenceShift,
    LoopArea,
    DomainsHmin,
    MeanDomainSizeHmin,
    LargestDomainHmin,
    DomainsHmax,
    MeanDomainSizeHmax,
    LargestDomainHmax,
};
inline constexpr int ResearchFigureCount = 14;
// The first ones come from the loop's points alone (and so from a mean loop too).
inline constexpr int LoopFigureCount = 8;

// Each figure's name in files, tables and the window's "Copy results".
inline constexpr std::array<const char*, ResearchFigureCount> ResearchFigureKeys{
    "hc_down",
    "hc_up",
    "bias_field",
    "coercive_field",
    "remanence_down",
    "remanence_up",
    "remanence_shift",
    "loop_area",
    "domains_hmin",
    "mean_domain_size_hmin",
    "largest_domain_hmin",
    "domains_hmax",
    "mean_domain_size_hmax",
    "largest_domain_hmax",
};

// The research figures as values, empty where undefined.
using TResearchValues = std::array<std::optional<double>, ResearchFigureCount>;

// The loop's figures in the order above; the domain entries stay empty.
TResearchValues LoopFigureValues(const TLoopFigures& loop);

// Every figure: the loop's, and the domains at H_min (after the descending branch) and at
// H_max (after the ascending one) where those maps exist.
TResearchValues ResearchValues(const TLoopFigures& loop, const std::optional<TDomainFigures>& hmin,
                               const std::optional<TDomainFigures>& hmax);
