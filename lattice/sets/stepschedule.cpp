// SPDX-License-Identifier: MIT
#include "stepschedule.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Builds and refreshes the tree of minima over the sites' steps. The constructor sizes the levels
// from the words up to the root; after that the tree is recomputed either whole, after a pass of
// Set, or only at the nodes a traversal has entered. Both ways work from the bottom up, since a
// node's minimum is read from the level below it.
std::size_t WholeNodes(std::size_t count) {
    return (count + TStepSchedule::Fanout - 1) / TStepSchedule::Fanout;
}

}  // namespace

TStepSchedule::TStepSchedule(std::size_t count) {
    std::size_t nodes = WholeNodes(count < 1 ? 1 : count);
    // 100 sites give 7 nodes, so 112 words, then a level of 16 entries and the root.
    Words.assign(nodes * Fanout, Word(Never, 0));
    // Each level is padded to whole nodes of the level above, up to a single root.
    while (true) {
        const std::size_t parents = WholeNodes(nodes);
        Levels.emplace_back(nodes == 1 ? 1 : parents * Fanout, Word(Never, 0));
        if (nodes == 1) {
            break;
        }
        nodes = parents;
    }
    std::size_t total = 0;
    for (const TEntries& level : Levels) {
        total += level.size();
    }
    Entered.reserve(total);
}

void TStepSchedule::Reset() {
    std::fill(Words.begin(), Words.end(), Word(Never, 0));
    for (TEntries& level : Levels) {
        std::fill(level.begin(), level.end(), Word(Never, 0));
    }
    Entered.clear();
}

void TStepSchedule::UpdateEntered() {
    // Descend records children before their parents, so the entries read here are already up to
    // date.
    for (const std::uint32_t entry : Entered) {
        const std::size_t level = entry & ((1u << LevelBits) - 1);
        const std::size_t node = entry >> LevelBits;
        const std::int32_t* const children =
            level == 0 ? &Words[node * Fanout] : &Levels[level - 1][node * Fanout];
        Levels[level][node] = MinimumOf(children);
    }
    Entered.clear();
}

void TStepSchedule::RebuildTree() {
    const TEntries* below = &Words;
    for (TEntries& level : Levels) {
        // Entries of `level` past this count are padding and stay at Never.
        const std::size_t nodes = below->size() / Fanout;
        for (std::size_t node = 0; node < nodes; ++node) {
            level[node] = MinimumOf(&(*below)[node * Fanout]);
        }
        below = &level;
    }
}

// One word at a time: a visit has often just stored one of them, and a load of a
// single word is served from that store, where a load of four words would wait for it.
unsigned TStepSchedule::DueMask(const std::int32_t* values, std::int32_t last) {
    unsigned mask = 0;
    for (std::size_t k = 0; k < Fanout; ++k) {
        // ForEachDueIn builds `last` with all payload bits set: for step 5 it is 1535, so any
        // payload at step 5 passes while step 6, from 1536 on, does not.
        mask |= static_cast<unsigned>(values[k] <= last) << k;
    }
    return mask;
}

#if defined(__SSE2__)

std::int32_t TStepSchedule::MinimumOf(const std::int32_t* values) {
    const auto load = [&](int quarter) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + 4 * quarter));
    };
    // SSE2 has no signed 32-bit minimum, so a comparison mask picks the smaller lane.
    const auto minimum = [](__m128i a, __m128i b) {
        const __m128i aLarger = _mm_cmpgt_epi32(a, b);
        return _mm_or_si128(_mm_and_si128(aLarger, b), _mm_andnot_si128(aLarger, a));
    };
    __m128i m = minimum(minimum(load(0), load(1)), minimum(load(2), load(3)));
    // Folds the upper two lanes onto the lower, then neighbour onto neighbour, leaving the minimum
    // in lane 0.
    m = minimum(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
    m = minimum(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(m);
}

#else

std::int32_t TStepSchedule::MinimumOf(const std::int32_t* values) {
    // The largest word there is, so no stored value can exceed it.
    std::int32_t minimum = Word(Never, PayloadMask);
    for (std::size_t k = 0; k < Fanout; ++k) {
        minimum = values[k] < minimum ? values[k] : minimum;
    }
    return minimum;
}

#endif
