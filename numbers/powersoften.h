// SPDX-License-Identifier: MIT
#pragma once

// The largest power of ten below the extended range (about 1.19E4932).
inline constexpr int LargestFinitePowerOfTen = 4932;

// The extended value nearest to 10^k (ties to even), for 0 <= k <= 4932. The values
// come from exact integer arithmetic, never from powl, whose last bits depend on the
// processor.
long double NearestPowerOfTen(int k);
