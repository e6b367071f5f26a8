// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <new>
#include <vector>

// The window's lattices: its maps hold 300 x 300 sites ("Str. Dim. <= 300").
inline constexpr int MaxLatticeSize = 300;

// Large maps come from the system page-aligned, so the maps of one lattice would all
// start at the same offset within a page, and a sweep that walks several of them in
// step keeps evicting its own cache lines. Each map is shifted by its own number of
// cache lines to keep them apart.
template <typename T>
struct TStaggeredAllocator {
    using value_type = T;
    std::size_t Offset = 0;  // elements before the first one handed out

    TStaggeredAllocator() = default;
    explicit TStaggeredAllocator(std::size_t offset) : Offset(offset) {}
    template <typename U>
    TStaggeredAllocator(const TStaggeredAllocator<U>& other) : Offset(other.Offset) {}

    T* allocate(std::size_t count) {
        return static_cast<T*>(::operator new((count + Offset) * sizeof(T))) + Offset;
    }
    void deallocate(T* pointer, std::size_t) { ::operator delete(pointer - Offset); }
    friend bool operator==(const TStaggeredAllocator&, const TStaggeredAllocator&) = default;
};

// A square map of doubles, indexed 1..capacity in both directions and stored row by
// row: the value after (i, capacity) is (i + 1, 1). A lattice of size N uses 1..N;
// entries outside keep whatever they last held. Starts all zero.
struct TSiteMap {
    explicit TSiteMap(int capacity = MaxLatticeSize, int stagger = 0)
        : Capacity(capacity),
          Values(static_cast<std::size_t>(capacity) * static_cast<std::size_t>(capacity), 0.0,
                 TStaggeredAllocator<double>(static_cast<std::size_t>(stagger) * 9 * 8)) {}

    int Capacity;
    std::vector<double, TStaggeredAllocator<double>> Values;

    std::size_t Index(int i, int j) const {
        return static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(Capacity) +
               static_cast<std::size_t>(j - 1);
    }
    double& operator()(int i, int j) { return Values[Index(i, j)]; }
    double operator()(int i, int j) const { return Values[Index(i, j)]; }
};

// Sets sites 1..n x 1..n to one value; the sites outside keep theirs.
inline void FillBlock(TSiteMap& map, int n, double value) {
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            map(i, j) = value;
        }
    }
}
