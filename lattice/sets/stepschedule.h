// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "largepages.h"

// For every site (by its rank in sweep order) a field step at which it is due, and a
// way to find, in sweep order, the sites due at a step without looking at the others.
// Over the per-site steps sits a tree of minima with 16 children a node: a subtree
// whose minimum lies beyond the step is passed over whole.
//
// Each site has one 32-bit word: its step in the high bits and 8 bits its owner may
// use for anything else about the site (kept beside the step because a visit reads
// both, so they share a cache line). Memory: 4 bytes a site, and a fifteenth of that
// for the tree.
//
// Invariant: a node's stored minimum is never above the minimum of its children, so
// a subtree holding a due site is always entered. Bringing a site's step down updates
// its ancestors at once; raising it is left to the traversal, which recomputes the
// minimum of every node it enters.
class TStepSchedule {
public:
    static constexpr int PayloadBits = 8;
    static constexpr std::uint32_t PayloadMask = (1u << PayloadBits) - 1;
    // Steps 0 .. Never - 1 can be scheduled; Never means not at all.
    static constexpr std::uint32_t Never = (1u << (31 - PayloadBits)) - 1;
    static constexpr std::size_t Fanout = 16;

    // Room for `count` sites, all Never with a zero payload. May throw std::bad_alloc.
    explicit TStepSchedule(std::size_t count);

    std::uint32_t Step(std::size_t rank) const {
        return static_cast<std::uint32_t>(Words[rank]) >> PayloadBits;
    }
    std::uint8_t Payload(std::size_t rank) const {
        return static_cast<std::uint8_t>(Words[rank] & PayloadMask);
    }
    void AddPayloadBits(std::size_t rank, std::uint8_t bits) { Words[rank] |= bits; }
    void ClearPayloadBits(std::size_t rank, std::uint8_t bits) {
        Words[rank] &= ~static_cast<std::int32_t>(bits);
    }

    // Every site back to Never with a zero payload, as constructed.
    void Reset();

    // Sets a site's step and payload, leaving the tree alone: for the pass that sets
    // every site (then RebuildTree).
    void Set(std::size_t rank, std::uint32_t step, std::uint8_t payload) {
        Words[rank] = Word(step, payload);
    }
    void RebuildTree();

    // Sets a site's step and payload, keeping the tree right.
    void Reschedule(std::size_t rank, std::uint32_t step, std::uint8_t payload) {
        Rescheduled<false>(rank, step, payload);
    }
    // The same, and where the site's step is raised the minimum of its 16 words, whose
    // line was just read, is set again at once, so that no traversal reads those words
    // in vain at the old step (the levels above are left to the traversal). Pays where
    // the words lie far beyond the caches and a site is seldom raised.
    void RescheduleSettingNode(std::size_t rank, std::uint32_t step, std::uint8_t payload) {
        Rescheduled<true>(rank, step, payload);
    }

    // Sets a site's step and payload, the step no later than the one it has (as for a site
    // known to have none, Never), without reading its word.
    void ScheduleUnscheduled(std::size_t rank, std::uint32_t step, std::uint8_t payload) {
        const std::int32_t key = Word(step, 0);
        Words[rank] = key | payload;
        std::size_t node = rank;
        for (TEntries& level : Levels) {
            node /= Fanout;
            if (level[node] <= key) {
                return;
            }
            level[node] = key;
        }
    }

    // Calls take(rank) for every site whose step is `step` (none is earlier), in rank
    // order. take must raise that site's step beyond `step` with Set, and change no
    // other site's step.
    template <typename Take>
    void ForEachDue(std::uint32_t step, Take&& take) {
        ForEachDueIn(step, 0, Words.size(), take);
    }
    // The same for the sites of ranks first .. end - 1 alone; only they need have no
    // earlier step. The descent starts at the nodes of the highest level below the root
    // whose nodes are no larger than the range (their ancestors' minima, left as they
    // are, may only be low, as the tree allows).
    template <typename Take>
    void ForEachDueIn(std::uint32_t step, std::size_t first, std::size_t end, Take&& take) {
        const std::int32_t last = Word(step, PayloadMask);
        if (first >= end) {
            return;
        }
        const TRange range{first, end};
        if (first == 0 && end >= Words.size()) {
            if (Levels.back()[0] <= last) {
                Descend(Levels.size() - 1, 0, last, range, take);
                UpdateEntered();
            }
            return;
        }
        std::size_t level = 0;
        while (level + 2 < Levels.size() &&
               (std::size_t{1} << (FanoutBits * (level + 2))) <= end - first) {
            ++level;
        }
        const std::size_t span = std::size_t{1} << (FanoutBits * (level + 1));
        const std::size_t lastNode = std::min((end - 1) / span, Levels[level].size() - 1);
        for (std::size_t node = first / span; node <= lastNode; ++node) {
            if (Levels[level][node] <= last) {
                Descend(level, node, last, range, take);
            }
        }
        UpdateEntered();
    }

    // Takes every site due at `step` off the schedule, keeping its payload, and hands
    // it to insert(rank), in rank order.
    template <typename Insert>
    void TakeDue(std::uint32_t step, Insert&& insert) {
        TakeDueIn(step, 0, Words.size(), insert);
    }
    // The same for the sites of ranks first .. end - 1.
    template <typename Insert>
    void TakeDueIn(std::uint32_t step, std::size_t first, std::size_t end, Insert&& insert) {
        ForEachDueIn(step, first, end, [&](std::size_t rank) {
            Set(rank, Never, Payload(rank));
            insert(static_cast<std::uint32_t>(rank));
        });
    }

private:
    template <bool SetNode>
    void Rescheduled(std::size_t rank, std::uint32_t step, std::uint8_t payload) {
        const std::int32_t key = Word(step, 0);
        if (key < (Words[rank] & ~static_cast<std::int32_t>(PayloadMask))) {
            ScheduleUnscheduled(rank, step, payload);
            return;
        }
        Words[rank] = key | payload;
        if constexpr (SetNode) {
            Levels[0][rank / Fanout] = MinimumOf(&Words[rank / Fanout * Fanout]);
        }
    }

    static constexpr int LevelBits = 4;
    static constexpr int FanoutBits = 4;
    static_assert(Fanout == std::size_t{1} << FanoutBits);

    static std::int32_t Word(std::uint32_t step, std::uint32_t payload) {
        return static_cast<std::int32_t>((step << PayloadBits) | payload);
    }
    // Bit k set when values[k] <= last, for the 16 values of a node.
    static unsigned DueMask(const std::int32_t* values, std::int32_t last);
    static std::int32_t MinimumOf(const std::int32_t* values);

    // Ranks first .. end - 1.
    struct TRange {
        std::size_t First;
        std::size_t End;
    };
    // Bit k set for the children first + k (each the root of `span` ranks) that hold
    // a rank of the range.
    static unsigned ChildrenIn(std::size_t first, std::size_t span, TRange range) {
        const std::size_t lowest = range.First / span;
        const std::size_t highest = (range.End - 1) / span;
        if (lowest <= first && highest >= first + Fanout - 1) {
            return (1u << Fanout) - 1;
        }
        if (highest < first || lowest > first + Fanout - 1) {
            return 0;
        }
        const std::size_t low = lowest > first ? lowest - first : 0;
        const std::size_t high = highest < first + Fanout - 1 ? highest - first : Fanout - 1;
        return ((2u << high) - 1) & ~((1u << low) - 1);
    }

    // Node `node` of level `level` (level 0 holds the minima of 16 sites).
    template <typename Take>
    void Descend(std::size_t level, std::size_t node, std::int32_t last, TRange range, Take& take) {
        const std::size_t first = node * Fanout;
        const std::int32_t* const children = level == 0 ? &Words[first] : &Levels[level - 1][first];
        const unsigned dueChildren =
            DueMask(children, last) &
            ChildrenIn(first, std::size_t{1} << (FanoutBits * level), range);
        if (level != 0) {
            // The due children's entries are asked for together, so that their misses
            // overlap instead of coming one after another.
            const std::int32_t* const below = level == 1 ? Words.data() : Levels[level - 2].data();
            for (unsigned due = dueChildren; due != 0; due &= due - 1) {
                __builtin_prefetch(below +
                                   (first + static_cast<std::size_t>(__builtin_ctz(due))) * Fanout);
            }
        }
        for (unsigned due = dueChildren; due != 0; due &= due - 1) {
            const auto child = first + static_cast<std::size_t>(__builtin_ctz(due));
            if (level == 0) {
                take(child);
            } else {
                Descend(level - 1, child, last, range, take);
            }
        }
        // Children before their parents.
        Entered.push_back(static_cast<std::uint32_t>(level) |
                          static_cast<std::uint32_t>(node << LevelBits));
    }
    // The minima of the nodes entered, recomputed once the traversal is over, when the
    // stores to their entries are done with.
    void UpdateEntered();

    // Padded to whole nodes with Never, so no node needs a bounds test.
    using TEntries = std::vector<std::int32_t, TLargePageAllocator<std::int32_t>>;
    TEntries Words;
    // Levels[0] holds the minima of 16 words each, every further level the minima of
    // 16 entries of the one below; the last level is the root alone.
    std::vector<TEntries> Levels;
    // The nodes entered by the traversal under way, as level | node << LevelBits;
    // reserved for every node, each entered at most once a traversal.
    std::vector<std::uint32_t> Entered;
};
