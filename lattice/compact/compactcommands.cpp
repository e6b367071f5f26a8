// SPDX-License-Identifier: MIT
#include "compactcommands.h"

#include <bit>
#include <optional>
#include <stdexcept>

#include "checkedarith.h"
#include "compactsweep.h"
#include "latticesize.h"
#include "normaldeviate.h"

namespace {

using namespace compact_site;

bool IsPainted(int i, int j) {
    return i <= PaintedSites && j <= PaintedSites;
}

void Colour(TCommandPort& window, TMapPanel panel, int i, int j, int n, TCellColour colour) {
    if (IsPainted(i, j)) {
        window.PaintCell(panel, i, j, colour);
    }
    window.MapCell(panel, i, j, n, colour);
}

// The enhancement constant, converted afresh at every enhanced site as the window does;
// the texts do not change, so every conversion must give the first one's value.
class TEnhancement {
public:
    double Read(TCommandPort& window) {
        const double value = StoreDouble(window.ReadReal(TParameter::EnhancementConstant));
        if (Value && std::bit_cast<std::uint64_t>(*Value) != std::bit_cast<std::uint64_t>(value)) {
            throw std::logic_error("the enhancement constant changed during a command");
        }
        Value = value;
        return value;
    }
    double OrOne() const { return Value.value_or(1.0); }

private:
    std::optional<double> Value;
};

}  // namespace

void RunCompactLeeCommand(TCompactLattice& lattice, TCommandPort& window,
                          TUniformGenerator& generator, std::uint32_t clockSeed, int capacity) {
    lattice.LatticeSize = 0;
    lattice.EnhancedCount = 0;
    const int n = CheckLatticeSize(window.ReadInteger(TParameter::LatticeSize),
                                   window.ParameterText(TParameter::LatticeSize), capacity);
    lattice.LatticeSize = n;
    window.ClearPanel(TPanel::LeeMap);
    window.ClearPanel(TPanel::EnergyMap);
    lattice.Resize(n);  // every spin +1
    generator.Seed(clockSeed);

    // The window draws every uniform number before it reads the dilution level; the
    // reading makes no other window call and the numbers come in the same order, so
    // here each site decides as its number is drawn, and no map of them is kept.
    const double dilution = StoreDouble(window.ReadReal(TParameter::DilutionLevel));
    TEnhancement enhancement;
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            const TSite source = CopySource(i, j, n);
            const bool enhanced = source == TSite{i, j}
                                      ? generator.NextUniform() < dilution
                                      : (lattice.FlagsOf(source.I, source.J) & Enhanced) != 0;
            if (enhanced) {
                enhancement.Read(window);
                lattice.FlagsOf(i, j) |= Enhanced;
                ++lattice.EnhancedCount;
            }
            Colour(window, TMapPanel::Lee, i, j, n,
                   enhanced ? TCellColour::Red : TCellColour::White);
        }
    }
    lattice.SetEnhancement(enhancement.OrOne());

    window.WriteResult(TReadout::SurfaceRatio,
                       CheckedDivide(static_cast<long double>(lattice.EnhancedCount),
                                     static_cast<long double>(n * n)));

    // Every spin is +1, so each site's energy is its exchange field.
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            const double energy = lattice.ExchangeFieldAt(i, j);
            Colour(window, TMapPanel::Energy, i, j, n,
                   energy > 4.0 ? TCellColour::Black : TCellColour::Yellow);
        }
    }
}

void RunCompactQrfCommand(TCompactLattice& lattice, TCommandPort& window,
                          TUniformGenerator& generator) {
    window.ClearPanel(TPanel::HMaxMap);
    const int n = lattice.LatticeSize;
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            const TSite source = CopySource(i, j, n);
            double& field = lattice.RandomFieldOf(i, j);
            if (source == TSite{i, j}) {
                const long double standardDeviation =
                    window.ReadReal(TParameter::StandardDeviation);
                field = StoreDouble(NormalDeviate(generator, 0.0L, standardDeviation));
            } else {
                field = lattice.RandomFieldOf(source.I, source.J);
            }
        }
    }
}

void RunCompactHysteresisCommand(TCompactLattice& lattice, TCommandPort& window, int capacity,
                                 TEngineChoice choice, std::optional<TEventBands> bands) {
    const TSweepInputs in = ReadSweepInputs(window, capacity, lattice.AppliedField);
    if (in.N != lattice.Size()) {
        throw std::logic_error("the compact lattice was prepared at another size");
    }
    RunCompactSweeps(lattice, window, in, choice, bands.value_or(DefaultEventBands(in.N)));
}
