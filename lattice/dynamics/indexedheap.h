// SPDX-License-Identifier: MIT
#pragma once

#include <utility>
#include <vector>

// A binary min-heap of sites 0 .. count - 1 keyed by a double, ties broken by the
// smaller site, with the position of every site so that a key can change or a site
// leave in log time. Memory is fixed: no entry is ever stale.
class TIndexedHeap {
public:
    // Position -1 marks a site as absent. Key takes its length from Position, so Position must
    // stay declared before it.
    explicit TIndexedHeap(int count)
        : Position(static_cast<std::size_t>(count), -1), Key(Position.size()) {}

    bool Empty() const { return Heap.empty(); }
    // Top and TopKey need a non-empty heap; callers test Empty first.
    int Top() const { return Heap.front(); }
    double TopKey() const { return Key[Heap.front()]; }
    bool Contains(int site) const { return Position[site] >= 0; }
    // Removal leaves the key in place, so this gives the last key set even for a site no longer in
    // the heap.
    double KeyOf(int site) const { return Key[site]; }

    // Replaces the contents by the given sites and keys, in linear time.
    void Assign(const std::vector<std::pair<int, double>>& entries) {
        // Must run before the heap is cleared, as the old contents tell which positions to reset.
        for (int site : Heap) {
            Position[site] = -1;
        }
        Heap.clear();
        for (const auto& [site, key] : entries) {
            Key[site] = key;
            Position[site] = static_cast<int>(Heap.size());
            Heap.push_back(site);
        }
        // Starts at the last slot that has a child: with 5 entries that is slot 1, then slot 0.
        // With 0 or 1 entries the start is -1 and nothing runs.
        for (int at = static_cast<int>(Heap.size()) / 2 - 1; at >= 0; --at) {
            SiftDown(at);
        }
    }

    void Set(int site, double key) {
        if (!Contains(site)) {
            Key[site] = key;
            Position[site] = static_cast<int>(Heap.size());
            Heap.push_back(site);
            SiftUp(Position[site]);
            return;
        }
        const double old = Key[site];
        if (key == old) {
            return;
        }
        Key[site] = key;
        if (key < old) {
            SiftUp(Position[site]);
        } else {
            SiftDown(Position[site]);
        }
    }

    void Remove(int site) {
        const int at = Position[site];
        if (at < 0) {
            return;
        }
        const int last = Heap.back();
        Heap.pop_back();
        Position[site] = -1;
        if (last == site) {
            return;
        }
        Heap[at] = last;
        Position[last] = at;
        // The site moved in may come from another subtree, so it can belong above or below the
        // hole. Say the slots hold keys 1, 10, 2, 11, 12, 3, 4: removing 11 puts 4 under 10, and
        // it must rise. Its position is read again because SiftUp may have moved it.
        SiftUp(at);
        SiftDown(Position[last]);
    }

private:
    bool Before(int a, int b) const { return Key[a] < Key[b] || (Key[a] == Key[b] && a < b); }

    void Place(int at, int site) {
        Heap[at] = site;
        Position[site] = at;
    }

    void SiftUp(int at) {
        const int site = Heap[at];
        while (at > 0) {
            const int parent = (at - 1) / 2;
            // The rising site is held aside while larger parents drop into its slot; it is written
            // once, after the loop.
            if (!Before(site, Heap[parent])) {
                break;
            }
            Place(at, Heap[parent]);
            at = parent;
        }
        Place(at, site);
    }

    void SiftDown(int at) {
        const int site = Heap[at];
        const int count = static_cast<int>(Heap.size());
        for (;;) {
            int child = 2 * at + 1;
            if (child >= count) {
                break;
            }
            // The smaller child must be the one to rise, or it would end up below its larger
            // sibling.
            if (child + 1 < count && Before(Heap[child + 1], Heap[child])) {
                ++child;
            }
            if (!Before(Heap[child], site)) {
                break;
            }
            Place(at, Heap[child]);
            at = child;
        }
        Place(at, site);
    }

    // For each site in the heap, Heap[Position[site]] == site; every move must update both.
    std::vector<int> Heap;
    std::vector<int> Position;
    std::vector<double> Key;
};
