// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "largepages.h"

// A set of site ranks, taken out in increasing order: one bit a site, with a bit for
// every nonzero word of bits above it, and so on up to a single word, so the next
// ranks are found in a few steps however sparse the set. Memory: 1/8 byte a site and
// 1/512 more for the levels above.
class TRankSet {
public:
    // Room for ranks 0 .. count - 1, all absent. May throw std::bad_alloc.
    explicit TRankSet(std::size_t count);

    void Insert(std::uint32_t rank) {
        const std::size_t word = rank >> 6;
        const std::uint64_t bit = std::uint64_t{1} << (rank & 63);
        if (word == ActiveWord) {
            ActiveBits |= bit;  // the word being taken out
            return;
        }
        std::uint64_t& bits = Levels[0][word];
        const bool wasEmpty = bits == 0;
        bits |= bit;
        if (wasEmpty) {
            MarkWord(word);
        }
    }

    // Takes out every rank in increasing order, calling take(rank) for each. take may
    // insert ranks after the one it is given into this set: they are taken out too.
    // One word of 64 ahead of the ranks being taken, ahead(first, bits) is told the ranks
    // present in it so far (rank first + k for bit k), so that their data can be fetched
    // while the word before is taken, rather than one cache miss after another.
    template <typename Take, typename Ahead>
    void TakeEach(Take&& take, Ahead&& ahead) {
        TakeRange(0, Levels[0].size() << 6, take, ahead);
    }
    // The same for the ranks first .. end - 1 alone, first a multiple of 64 and end one
    // too or beyond every rank; the ranks take inserts at or after `end` stay.
    template <typename Take, typename Ahead>
    void TakeRange(std::size_t first, std::size_t end, Take&& take, Ahead&& ahead) {
        const std::size_t endWord = (end + 63) >> 6;
        std::size_t word = NextWord(first >> 6);
        if (word < endWord) {
            ahead(static_cast<std::uint32_t>(word << 6), Levels[0][word]);
        }
        for (; word < endWord; word = NextWord(word + 1)) {
            ActiveBits = Levels[0][word];
            Levels[0][word] = 0;
            UnmarkWord(word);
            ActiveWord = word;
            if (const std::size_t following = NextWord(word + 1); following < endWord) {
                ahead(static_cast<std::uint32_t>(following << 6), Levels[0][following]);
            }
            while (ActiveBits != 0) {
                const auto bit = static_cast<std::uint32_t>(__builtin_ctzll(ActiveBits));
                ActiveBits &= ActiveBits - 1;
                take(static_cast<std::uint32_t>(word << 6) | bit);
            }
            ActiveWord = NoWord;
        }
    }
    template <typename Take>
    void TakeEach(Take&& take) {
        TakeEach(take, [](std::uint32_t, std::uint64_t) {});
    }

    // Removes every rank.
    void Clear() {
        TakeEach([](std::uint32_t) {});
    }

private:
    static constexpr std::size_t NoWord = SIZE_MAX;

    // The first word of level 0 at or after `from` that is not zero, or NoWord.
    std::size_t NextWord(std::size_t from) const;
    // Sets and clears the bits above a word of level 0 that became nonzero or zero.
    void MarkWord(std::size_t word);
    void UnmarkWord(std::size_t word);

    // Levels[0] has a bit for every rank; Levels[l + 1] a bit for every word of Levels[l]
    // that is not zero. The last level is one word.
    std::vector<std::vector<std::uint64_t, TLargePageAllocator<std::uint64_t>>> Levels;
    // The word being taken out, already cleared in Levels[0], and its bits still to take.
    std::size_t ActiveWord = NoWord;
    std::uint64_t ActiveBits = 0;
};
