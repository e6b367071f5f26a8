// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "commandport.h"
#include "domains.h"
#include "looprecord.h"
#include "researchfigures.h"
#include "sitemap.h"

// The research figures of the window's last Run (figures/researchfigures.h), kept beside
// its read-outs, which they never change: the loop figures from the run's plotted points,
// the domains from the spins at each branch end.
class TRunResearch {
public:
    // A Run starts: what the last one left is forgotten.
    void RunStarted();
    // A branch ended with these spins (the window port's BranchEnded).
    void BranchEnded(TSweepBranch branch, const TSiteMap& spins, int n);
    // The Run ended; `points` are the points it plotted, in order. A run that stopped
    // midway has no loop area. A run that plotted nothing leaves no figures.
    void RunEnded(const std::vector<TLoopRecordPoint>& points, bool complete);

    const std::optional<TResearchValues>& Values() const { return Figures; }

private:
    std::optional<TDomainFigures> Hmin;
    std::optional<TDomainFigures> Hmax;
    std::optional<TResearchValues> Figures;
};

// The figures below the window's read-outs in "Copy results": a heading line that marks
// them as the research figures, then "key<TAB>value" for every defined figure, the value
// as its shortest exact text with the given separator. Empty without figures.
std::string ResearchResultsText(const std::optional<TResearchValues>& values,
                                char32_t decimalSeparator);
