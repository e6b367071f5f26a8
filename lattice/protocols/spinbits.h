// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The spins of a lattice whose spins are all +1 or -1, a bit a site: what a protocol keeps
// of a state it comes back to (N = 1000 takes 125 kB).
class TSpinBits {
public:
    void Resize(std::size_t sites) { Words.assign((sites + 63) / 64, 0); }
    void Set(std::size_t site, bool up) {
        const std::uint64_t bit = std::uint64_t{1} << (site % 64);
        Words[site / 64] = up ? Words[site / 64] | bit : Words[site / 64] & ~bit;
    }
    bool Up(std::size_t site) const { return (Words[site / 64] >> (site % 64) & 1) != 0; }

private:
    std::vector<std::uint64_t> Words;
};
