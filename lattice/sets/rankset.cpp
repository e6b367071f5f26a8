// SPDX-License-Identifier: MIT
#include "rankset.h"

TRankSet::TRankSet(std::size_t count) {
    std::size_t words = (count + 63) / 64;
    while (true) {
        Levels.emplace_back(words < 1 ? 1 : words, 0);
        if (words <= 1) {
            break;
        }
        words = (words + 63) / 64;
    }
}

TRankSet TRankSet::Ring(int bandShift, std::size_t tailBand) {
    TRankSet set(((RingSlots + TailSlots) << bandShift) * 64);
    set.BandShift = bandShift;
    set.InBandMask = (std::size_t{1} << bandShift) - 1;
    set.SlotMask = RingSlots - 1;
    set.TailBand = tailBand;
    return set;
}

void TRankSet::UnmarkWord(std::size_t word) {
    std::size_t index = word;
    for (std::size_t level = 1; level < Levels.size(); ++level) {
        std::uint64_t& bits = Levels[level][index >> 6];
        bits &= ~(std::uint64_t{1} << (index & 63));
        if (bits != 0) {
            return;
        }
        index >>= 6;
    }
}

std::size_t TRankSet::NextWord(std::size_t from) const {
    if (from < Levels[0].size() && Levels[0][from] != 0) {
        return from;
    }
    // Up: the first set bit after `from` at level 1, or at or after the next word's
    // position one level higher, and so on.
    std::size_t position = from + 1;
    std::size_t level = 1;
    std::size_t index = 0;
    while (true) {
        if (level == Levels.size()) {
            return NoWord;
        }
        const std::size_t word = position >> 6;
        if (word >= Levels[level].size()) {
            return NoWord;
        }
        const std::uint64_t bits = Levels[level][word] & (~std::uint64_t{0} << (position & 63));
        if (bits != 0) {
            index = (word << 6) | static_cast<std::size_t>(__builtin_ctzll(bits));
            break;
        }
        position = word + 1;
        ++level;
    }
    // Down: bit `index` of `level` stands for a nonzero word of the level below.
    while (level > 1) {
        --level;
        index = (index << 6) | static_cast<std::size_t>(__builtin_ctzll(Levels[level][index]));
    }
    return index;
}
