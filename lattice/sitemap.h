#pragma once

#include <array>
#include <cstddef>

inline constexpr int MaxLatticeSize = 300;

// A 300 x 300 map of doubles, indexed 1..300 in both directions and stored row by
// row: the value after (i, 300) is (i + 1, 1). A lattice of size N uses 1..N.
struct TSiteMap {
    std::array<double, MaxLatticeSize * MaxLatticeSize> Values{};

    static constexpr std::size_t Index(int i, int j) {
        return static_cast<std::size_t>(i - 1) * MaxLatticeSize + static_cast<std::size_t>(j - 1);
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
