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
//
// A ring set holds the ranks of a few bands at a time, each band a range of
// 2^bandShift words: band b in slot b mod 4, and the last bands, from `tailBand` on (at
// most two), in slots of their own. So it takes a few kilobytes that stay in the caches,
// and may hold ranks of no more than four bands in a row besides the last ones; it is
// taken out a band at a time.
class TRankSet {
public:
    // Room for ranks 0 .. count - 1, all absent. May throw std::bad_alloc.
    explicit TRankSet(std::size_t count);
    // A ring set for bands of 2^bandShift words, those from `tailBand` on the last ones.
    static TRankSet Ring(int bandShift, std::size_t tailBand);

    void Insert(std::uint32_t rank) {
        const std::size_t word = SlotWord(rank >> 6);
        const std::uint64_t bit = std::uint64_t{1} << (rank & 63);
        if (word == ActiveWord) {
            ActiveBits |= bit;  // the word being taken out
            return;
        }
        // Every level is marked without reading it first: the word of a sparse set is
        // seldom in the caches, and a branch on its old value would hold up the work
        // after it until the memory answers; marking a level already marked is harmless.
        Levels[0][word] |= bit;
        std::size_t index = word;
        for (std::size_t level = 1; level < Levels.size(); ++level) {
            Levels[level][index >> 6] |= std::uint64_t{1} << (index & 63);
            index >>= 6;
        }
    }

    // Takes out every rank in increasing order, calling take(rank) for each. take may
    // insert ranks after the one it is given into this set: they are taken out too.
    // One word of 64 ahead of the ranks being taken, ahead(first, bits) is told the ranks
    // present in it so far (rank first + k for bit k), so that their data can be fetched
    // while the word before is taken, rather than one cache miss after another. (A ring
    // set is taken out by TakeRange, a band at a time; here it would give the ranks of
    // its slots, which only Clear may ignore.)
    template <typename Take, typename Ahead>
    void TakeEach(Take&& take, Ahead&& ahead) {
        TakeRange(0, Levels[0].size() << 6, take, ahead);
    }
    // The same for the ranks first .. end - 1 alone, first a multiple of 64 and end one
    // too or beyond every rank (in a ring set, ranks of one band); the ranks take inserts
    // at or after `end` stay.
    template <typename Take, typename Ahead>
    void TakeRange(std::size_t first, std::size_t end, Take&& take, Ahead&& ahead) {
        const std::size_t firstWord = SlotWord(first >> 6);
        const std::size_t endWord = firstWord + ((end + 63) >> 6) - (first >> 6);
        // The rank of bit k of word w is (w << 6) + offset + k (modulo 2^64).
        const std::size_t offset = first - (firstWord << 6);
        const auto rankOf = [offset](std::size_t word) {
            return static_cast<std::uint32_t>((word << 6) + offset);
        };
        std::size_t word = NextWord(firstWord);
        if (word < endWord) {
            ahead(rankOf(word), Levels[0][word]);
        }
        for (; word < endWord; word = NextWord(word + 1)) {
            ActiveBits = Levels[0][word];
            Levels[0][word] = 0;
            UnmarkWord(word);
            ActiveWord = word;
            if (const std::size_t following = NextWord(word + 1); following < endWord) {
                ahead(rankOf(following), Levels[0][following]);
            }
            const std::uint32_t wordRank = rankOf(word);
            while (ActiveBits != 0) {
                const auto bit = static_cast<std::uint32_t>(__builtin_ctzll(ActiveBits));
                ActiveBits &= ActiveBits - 1;
                take(wordRank | bit);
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
    static constexpr std::size_t RingSlots = 4;
    static constexpr std::size_t TailSlots = 2;

    // The word of level 0 that holds the bits of word `word` of the ranks: the same word
    // unless this is a ring set. Branch-free, as it runs at every insert.
    std::size_t SlotWord(std::size_t word) const {
        const std::size_t band = word >> BandShift;
        const std::size_t slot = band >= TailBand ? RingSlots + (band - TailBand) : band & SlotMask;
        return (slot << BandShift) | (word & InBandMask);
    }

    // The first word of level 0 at or after `from` that is not zero, or NoWord.
    std::size_t NextWord(std::size_t from) const;
    // Clears the bits above a word of level 0 that became zero.
    void UnmarkWord(std::size_t word);

    // Levels[0] has a bit for every rank; Levels[l + 1] a bit for every word of Levels[l]
    // that is not zero. The last level is one word.
    std::vector<std::vector<std::uint64_t, TLargePageAllocator<std::uint64_t>>> Levels;
    // A set of every rank has one band of all words in slot 0.
    int BandShift = 63;
    std::size_t InBandMask = ~std::size_t{0} >> 1;
    std::size_t SlotMask = 0;
    std::size_t TailBand = NoWord;
    // The word being taken out, already cleared in Levels[0], and its bits still to take.
    std::size_t ActiveWord = NoWord;
    std::uint64_t ActiveBits = 0;
};
