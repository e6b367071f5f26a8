// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "boundarycopy.h"
#include "checkedarith.h"
#include "commandport.h"
#include "latticesize.h"
#include "latticestorage.h"
#include "uniformgenerator.h"

namespace lee_command_detail {

inline bool IsPainted(int i, int j) {
    return i <= PaintedSites && j <= PaintedSites;
}

inline void Colour(TCommandPort& window, TMapPanel panel, int i, int j, int n, TCellColour colour) {
    if (IsPainted(i, j)) {
        window.PaintCell(panel, i, j, colour);
    }
    window.MapCell(panel, i, j, n, colour);
}

// One uniform number per generated site; row N and column N repeat row 1 and column 1, so
// a copy site takes the decision of the site it copies. The window draws every number
// before it reads the dilution level, which makes no other window call; here each site
// draws as it decides, which gives the same decisions, and a command that stops early
// moves the generator past the numbers not drawn yet, to where the window's stands.
class TEnhancedSites {
public:
    TEnhancedSites(TUniformGenerator& generator, int n)
        : Generator(generator),
          N(n),
          Undrawn(n == 1 ? 1 : static_cast<long>(n - 1) * (n - 1)),
          FirstRow(static_cast<std::size_t>(n) + 1),
          FirstColumn(static_cast<std::size_t>(n) + 1) {}

    bool Enhanced(int i, int j, double dilution) {
        const TSite source = CopySource(i, j, N);
        if (source != TSite{i, j}) {
            return source.I == 1 ? FirstRow[source.J] : FirstColumn[source.I];
        }
        --Undrawn;
        const bool enhanced = Generator.NextUniform() < dilution;
        if (i == 1) {
            FirstRow[j] = enhanced;
        }
        if (j == 1) {
            FirstColumn[i] = enhanced;
        }
        return enhanced;
    }
    void SkipUndrawn() {
        for (; Undrawn > 0; --Undrawn) {
            Generator.NextUniform();
        }
    }

private:
    TUniformGenerator& Generator;
    int N;
    long Undrawn;
    std::vector<bool> FirstRow;     // by column
    std::vector<bool> FirstColumn;  // by row
};

}  // namespace lee_command_detail

// "Run LEE Constants" on any lattice storage; the size must fit `capacity`.
template <LatticeStorage Lattice>
void RunLeeCommandOn(Lattice& lattice, TCommandPort& window, TUniformGenerator& generator,
                     std::uint32_t clockSeed, int capacity) {
    using namespace lee_command_detail;
    lattice.LatticeSize = 0;
    lattice.EnhancedCount = 0;

    const int n = CheckLatticeSize(window.ReadInteger(TParameter::LatticeSize),
                                   window.ParameterText(TParameter::LatticeSize), capacity);
    lattice.LatticeSize = n;

    window.ClearPanel(TPanel::LeeMap);
    window.ClearPanel(TPanel::EnergyMap);
    lattice.StartExchange(n);
    generator.Seed(clockSeed);

    TEnhancedSites sites(generator, n);
    try {
        const double dilution = StoreDouble(window.ReadReal(TParameter::DilutionLevel));
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j <= n; ++j) {
                const bool enhanced = sites.Enhanced(i, j, dilution);
                // The enhancement constant is read only where a site is enhanced.
                const double constant =
                    enhanced ? StoreDouble(window.ReadReal(TParameter::EnhancementConstant)) : 1.0;
                lattice.SetExchange(i, j, enhanced, constant);
                lattice.EnhancedCount += enhanced ? 1 : 0;
                Colour(window, TMapPanel::Lee, i, j, n,
                       enhanced ? TCellColour::Red : TCellColour::White);
            }
        }
    } catch (...) {
        sites.SkipUndrawn();
        throw;
    }
    lattice.EndExchange();

    window.WriteResult(TReadout::SurfaceRatio,
                       CheckedDivide(static_cast<long double>(lattice.EnhancedCount),
                                     static_cast<long double>(n * n)));

    lattice.FormExchangeEnergies(n);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            Colour(window, TMapPanel::Energy, i, j, n,
                   lattice.ExchangeEnergyAt(i, j) > 4.0 ? TCellColour::Black : TCellColour::Yellow);
        }
    }
}
