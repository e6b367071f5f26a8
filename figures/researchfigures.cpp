// SPDX-License-Identifier: MIT
#include "researchfigures.h"

namespace {

// Fills three neighbouring entries starting at `count`, which relies on the enum listing count,
// mean size and largest size in that order for each branch end: DomainsHmin fills entries 8 to 10,
// DomainsHmax 11 to 13. Reordering the enumerators would silently put values under the wrong keys.
void PutDomains(TResearchValues& values, TResearchFigure count,
                const std::optional<TDomainFigures>& domains) {
    // Without a domain map the three entries stay empty rather than becoming zero.
    if (!domains) {
        return;
    }
    const auto at = static_cast<std::size_t>(count);
    values[at] = static_cast<double>(domains->Count);
    values[at + 1] = domains->MeanSize();
    values[at + 2] = static_cast<double>(domains->Largest);
}

}  // namespace

TResearchValues LoopFigureValues(const TLoopFigures& loop) {
    // The optionals start out empty, so whatever is not assigned below, the domain entries
    // included, reads as undefined.
    TResearchValues values;
    values[static_cast<std::size_t>(TResearchFigure::HcDown)] = loop.HcDown;
    values[static_cast<std::size_t>(TResearchFigure::HcUp)] = loop.HcUp;
    values[static_cast<std::size_t>(TResearchFigure::BiasField)] = loop.BiasField;
    values[static_cast<std::size_t>(TResearchFigure::CoerciveField)] = loop.CoerciveField;
    values[static_cast<std::size_t>(TResearchFigure::RemanenceDown)] = loop.RemanenceDown;
    values[static_cast<std::size_t>(TResearchFigure::RemanenceUp)] = loop.RemanenceUp;
    values[static_cast<std::size_t>(TResearchFigure::RemanenceShift)] = loop.RemanenceShift;
    values[static_cast<std::size_t>(TResearchFigure::LoopArea)] = loop.LoopArea;
    return values;
}

TResearchValues ResearchValues(const TLoopFigures& loop, const std::optional<TDomainFigures>& hmin,
                               const std::optional<TDomainFigures>& hmax) {
    // The loop's figures come first because that call creates the whole array; the domain calls
    // then write only to entries it left empty.
    TResearchValues values = LoopFigureValues(loop);
    PutDomains(values, TResearchFigure::DomainsHmin, hmin);
    PutDomains(values, TResearchFigure::DomainsHmax, hmax);
    return values;
}
