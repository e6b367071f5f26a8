// SPDX-License-Identifier: MIT
#include "compactrealization.h"

#include <cmath>
#include <optional>

#include <unistd.h>

#include "checkedarith.h"
#include "compactcommands.h"
#include "latticestate.h"
#include "uniformgenerator.h"

namespace {

// Below this every sum of four exchange constants, a random field and an applied field
// is far from the largest double.
constexpr long double SafeMagnitude = 1e300L;
// A polar deviate is u sqrt(-2 ln s / s) SD with |u| <= 1 and s >= 2^-62 (u and v are
// multiples of 2^-31), so its size stays below 2^35 SD.
constexpr long double DeviateBound = 0x1p36L;

struct TReadValues {
    int N = 0;
    std::int32_t Steps = 0;
    long double Enhancement = 0, Deviation = 0, H0 = 0, Hmin = 0;
};

// The values the commands would read, or nothing when one of them does not convert.
std::optional<TReadValues> ReadAll(const TRunParameters& parameters) {
    THeadlessPort port(parameters, false, nullptr);
    try {
        TReadValues v;
        v.N = port.ReadInteger(TParameter::LatticeSize);
        v.Steps = port.ReadInteger(TParameter::FieldSteps);
        v.Enhancement = port.ReadReal(TParameter::EnhancementConstant);
        v.Deviation = port.ReadReal(TParameter::StandardDeviation);
        v.H0 = port.ReadReal(TParameter::InitialField);
        v.Hmin = port.ReadReal(TParameter::MinimumField);
        return v;
    } catch (const CommandError&) {
        return std::nullopt;
    }
}

}  // namespace

bool CompactLatticeFits(const TRunParameters& parameters) {
    const std::optional<TReadValues> v = ReadAll(parameters);
    if (!v || v->N < 2 || v->N > CapacityForLattice(parameters.Size) || v->Steps == 0) {
        return false;
    }
    // Every applied field of a run lies within max(|H0|, |Hmin|) + |step|.
    const long double step = (std::fabs(v->H0) + std::fabs(v->Hmin)) / (v->Steps * 0.5L);
    const long double bound =
        4.0L * std::fmax(1.0L, std::fabs(v->Enhancement)) + DeviateBound * std::fabs(v->Deviation) +
        std::fmax(std::fabs(v->H0), std::fabs(v->Hmin)) + 2.0L * std::fabs(step);
    return bound < SafeMagnitude;  // false for a NaN as well
}

bool CompactEventSweepFits(int n) {
    const long double sites = static_cast<long double>(n) * n;
    const long double physical = static_cast<long double>(sysconf(_SC_PHYS_PAGES)) *
                                 static_cast<long double>(sysconf(_SC_PAGESIZE));
    return sites * (CompactSiteBytes + CompactEventSweepSiteBytes) <= physical * 0.9L;
}

TRealizationResult RunCompactRealization(const TRunParameters& parameters, std::uint32_t seed,
                                         bool keepMaps, const std::atomic<bool>* stopRequested) {
    thread_local TCompactLattice lattice;
    const int capacity = CapacityForLattice(parameters.Size);
    TUniformGenerator generator;
    THeadlessPort port(parameters, keepMaps, stopRequested);
    lattice.ClearScalars();  // a realization starts from a fresh program
    lattice.ReportsSpins = keepMaps;
    RunCompactLeeCommand(lattice, port, generator, seed, capacity);
    RunCompactQrfCommand(lattice, port, generator);
    RunCompactHysteresisCommand(
        lattice, port, capacity,
        CompactEventSweepFits(parameters.Size) ? TEngineChoice::ByCost : TEngineChoice::Visiting);
    return port.TakeResult();
}

TNumericMaps CompactLatticeNumbers(const TRunParameters& parameters, std::uint32_t seed, int n) {
    TCompactLattice lattice;
    TUniformGenerator generator;
    THeadlessPort port(parameters, false, nullptr);
    lattice.ReportsSpins = false;
    RunCompactLeeCommand(lattice, port, generator, seed, CapacityForLattice(parameters.Size));
    RunCompactQrfCommand(lattice, port, generator);
    TNumericMaps numbers{n, {}, {}};
    const auto sites = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    numbers.RandomFields.reserve(sites);
    numbers.ExchangeConstants.reserve(sites);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            numbers.RandomFields.push_back(lattice.RandomFieldOf(i, j));
            numbers.ExchangeConstants.push_back(
                (lattice.FlagsOf(i, j) & compact_site::Enhanced) != 0 ? lattice.Enhancement()
                                                                      : 1.0);
        }
    }
    return numbers;
}
