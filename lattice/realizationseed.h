// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The golden-ratio stride between the seeds of successive realizations: the odd number
// nearest 2^32 / phi. Its multiples modulo 2^32 spread evenly over the seeds, so studies
// with nearby first seeds share no realization: two studies of R realizations each whose
// seeds differ by d share one only if some k < R has k x stride within d of a multiple
// of 2^32. The nearest such k x stride lies 11703 away for R up to 328 757, 5738 for R
// up to 732 539 and 227 for R up to 18 717 257 (and 25 up to 10^8): seeds that differ
// by less than 227 share none for a million realizations
// (tests/lattice/seeds_test.cpp checks it).
inline constexpr std::uint32_t RealizationSeedStride = 2654435769u;

// The generator seed of realization `index` of a sequence that starts with `first`:
// first + index x 2654435769 modulo 2^32. Index 0 is `first` itself. The runner's
// realization r (and, with --independent-points, point p's realization r at index
// p x R + r) and the window's k-th "Run LEE Constants" after --seed=S take their seeds
// from it.
inline std::uint32_t RealizationSeed(std::uint32_t first, std::uint64_t index) {
    return static_cast<std::uint32_t>(first + index * RealizationSeedStride);
}
