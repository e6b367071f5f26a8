// SPDX-License-Identifier: MIT
#include <memory>

#include "boundarycopy.h"
#include "checkedarith.h"
#include "commands.h"
#include "latticesize.h"
#include "neighboursum.h"

namespace {

// Limits painting to the corner of the first PaintedSites rows and columns; MapCell still receives
// every site of a larger lattice.
bool IsPainted(int i, int j) {
    return i <= PaintedSites && j <= PaintedSites;
}

}  // namespace

void RunLeeCommand(TLatticeState& state, TCommandPort& window, TUniformGenerator& generator,
                   std::uint32_t clockSeed) {
    // Zeroed before the size check, which throws on a bad size: a refused run leaves size 0 and
    // count 0, with the maps untouched.
    state.LatticeSize = 0;
    state.EnhancedCount = 0;

    const int n = CheckLatticeSize(window.ReadInteger(TParameter::LatticeSize),
                                   window.ParameterText(TParameter::LatticeSize), state.Capacity());
    state.LatticeSize = n;

    window.ClearPanel(TPanel::LeeMap);
    window.ClearPanel(TPanel::EnergyMap);

    for (TSiteMap* map : {&state.Exchange, &state.ExchangeEnergy, &state.ExchangeField,
                          &state.PrevLocalField, &state.LocalField}) {
        FillBlock(*map, n, 0.0);
    }

    // Seeding on each run makes the map repeat for the same seed, size and dilution level.
    generator.Seed(clockSeed);

    // The energies formed below multiply by these spins; with all at +1, each is just the sum of
    // its neighbours' exchange constants.
    FillBlock(state.Spin, n, 1.0);

    // One uniform number per generated site; row N and column N repeat row 1 and
    // column 1, so the exchange constants derived from them do too.
    const auto uniform = std::make_unique<TSiteMap>(state.Capacity());
    FillWithBoundaryCopy(*uniform, n, [&](int, int) { return generator.NextUniform(); });

    const double dilution = StoreDouble(window.ReadReal(TParameter::DilutionLevel));

    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            TCellColour colour = TCellColour::White;
            if ((*uniform)(i, j) < dilution) {
                // The enhancement constant is read only where a site is enhanced.
                state.Exchange(i, j) =
                    StoreDouble(window.ReadReal(TParameter::EnhancementConstant));
                // Copied sites in row N and column N count too, matching the n * n divisor of the
                // ratio.
                ++state.EnhancedCount;
                colour = TCellColour::Red;
            } else {
                state.Exchange(i, j) = 1.0;
            }
            if (IsPainted(i, j)) {
                window.PaintCell(TMapPanel::Lee, i, j, colour);
            }
            window.MapCell(TMapPanel::Lee, i, j, n, colour);
        }
    }

    window.WriteResult(TReadout::SurfaceRatio,
                       CheckedDivide(static_cast<long double>(state.EnhancedCount),
                                     static_cast<long double>(n * n)));

    // Must follow the complete exchange pass, since a site's sum also reads the next row and
    // column.
    EvaluateExchangeEnergy(state, n);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            // Four plain neighbours give exactly 4 and stay yellow; one neighbour at 1.5 gives
            // 4.5, black. The corner has two neighbours, so two plain ones give 2.
            const TCellColour colour =
                state.ExchangeEnergy(i, j) > 4.0 ? TCellColour::Black : TCellColour::Yellow;
            if (IsPainted(i, j)) {
                window.PaintCell(TMapPanel::Energy, i, j, colour);
            }
            window.MapCell(TMapPanel::Energy, i, j, n, colour);
        }
    }
}
