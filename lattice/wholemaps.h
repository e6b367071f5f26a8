// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "commandport.h"
#include "sitemap.h"

// One map of the whole lattice as its panel would colour it, one entry per site;
// a site that was never coloured shows the panel's face.
struct TWholeMap {
    int Size = 0;
    // Row-major over i = 1..Size (outer), j = 1..Size; 0 means not coloured,
    // otherwise the colour's enumerator plus 1.
    std::vector<std::uint8_t> Cells;

    bool Coloured(int i, int j) const { return Cells[Index(i, j)] != 0; }
    TCellColour Colour(int i, int j) const {
        return static_cast<TCellColour>(Cells[Index(i, j)] - 1);
    }
    std::size_t Index(int i, int j) const {
        return static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(Size) +
               static_cast<std::size_t>(j - 1);
    }
};

// The four lattice maps of the whole lattice, kept as the commands report them:
// a panel's map is wiped when the panel is cleared, the exchange command colours
// its two maps site by site, and each branch of a run leaves its final spins.
class TWholeMaps {
public:
    void Clear(TPanel shape) {
        switch (shape) {
            case TPanel::LeeMap:
                Map(TMapPanel::Lee) = {};
                break;
            case TPanel::HMaxMap:
                Map(TMapPanel::HMax) = {};
                break;
            case TPanel::EnergyMap:
                Map(TMapPanel::Energy) = {};
                break;
            case TPanel::HMinMap:
                Map(TMapPanel::HMin) = {};
                break;
            case TPanel::LoopPlot:
                break;
        }
    }

    void Colour(TMapPanel panel, int i, int j, int n, TCellColour colour) {
        TWholeMap& map = Map(panel);
        Resize(map, n);
        map.Cells[map.Index(i, j)] = static_cast<std::uint8_t>(static_cast<int>(colour) + 1);
    }

    // Black for +1, yellow for -1; a spin of any other value leaves its site uncoloured.
    void TakeSpins(TSweepBranch branch, const TSiteMap& spins, int n) {
        TWholeMap& map =
            Map(branch == TSweepBranch::Descending ? TMapPanel::HMin : TMapPanel::HMax);
        Resize(map, n);
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j <= n; ++j) {
                const double spin = spins(i, j);
                const std::uint8_t cell =
                    spin == 1.0
                        ? static_cast<std::uint8_t>(static_cast<int>(TCellColour::Black) + 1)
                    : spin == -1.0
                        ? static_cast<std::uint8_t>(static_cast<int>(TCellColour::Yellow) + 1)
                        : std::uint8_t{0};
                map.Cells[map.Index(i, j)] = cell;
            }
        }
    }

    const TWholeMap& Map(TMapPanel panel) const { return Maps[static_cast<int>(panel)]; }

private:
    TWholeMap& Map(TMapPanel panel) { return Maps[static_cast<int>(panel)]; }

    static void Resize(TWholeMap& map, int n) {
        if (map.Size != n) {
            map.Size = n;
            map.Cells.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0);
        }
    }

    TWholeMap Maps[4];
};
