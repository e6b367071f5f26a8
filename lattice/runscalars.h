// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The scalars the three commands leave for one another, beside the site maps: those of
// "Run" and the exchange command's size and count. Every lattice layout holds them under
// these names, so the "Run" sequence reads them alike.
struct TRunScalars {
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
