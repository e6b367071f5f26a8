#pragma once

#include <cstdint>

#include "sitemap.h"

// Every per-site map of the lattice and the scalars the three commands leave for
// one another. One instance lives for the whole program (ProgramLattice) and starts
// all zero; tests make their own.
struct TLatticeState {
    TSiteMap Spin;
    TSiteMap RandomField;
    TSiteMap ExchangeEnergy;
    TSiteMap ExchangeField;
    TSiteMap Exchange;
    TSiteMap PrevLocalField;
    TSiteMap LocalField;
    double AppliedField = 0.0;
    double MinMagnetization = 0.0;
    double MaxMagnetization = 0.0;
    double PrevMagnetizationDown = 0.0;
    double CoerciveFieldDown = 0.0;
    double PrevMagnetizationUp = 0.0;
    double CoerciveFieldUp = 0.0;
    std::int32_t LatticeSize = 0;
    std::int32_t EnhancedCount = 0;
    std::int32_t UpSpinCount = 0;
    std::int32_t DownSpinCount = 0;
};

// The program-wide lattice state, allocated once and zero at start.
TLatticeState& ProgramLattice();
