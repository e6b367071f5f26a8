// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

#include "boundarycopy.h"
#include "compactsite.h"
#include "eventsweepstore.h"
#include "exchangesums.h"
#include "pagearray.h"
#include "runscalars.h"

// The runner's lattice: 9 bytes a site instead of the window's seven maps of doubles.
// It holds what the three commands leave for one another and what their results need,
// for a lattice whose exchange constants are 1 or one enhancement constant K and whose
// spins are +1 or -1 (what the exchange command leaves). The exchange field is looked up
// from the neighbours' codes (exchangesums.h). Sites are stored row by row, (i, j) at
// (i - 1) N + j - 1; a lattice can be sized again for the next realization and keeps its
// pages when the size stays.
class TCompactLattice : public TRunScalars {
public:
    // N x N sites, every spin +1, not enhanced, random field 0. N >= 2: a lattice of
    // size 1 reads sites outside itself, which this one does not hold.
    void Resize(int n);
    // Every scalar back to 0, as in a fresh program, for the next realization.
    void ClearScalars();
    // The exchange constant of enhanced sites; sets the sums the rule takes.
    void SetEnhancement(double enhancement);

    int Size() const { return N; }
    // Each site's flags (compactsite.h) and random field, by index.
    std::uint8_t* Flags() const { return static_cast<std::uint8_t*>(FlagPages.Data()); }
    double* RandomFields() const { return static_cast<double*>(FieldPages.Data()); }
    std::uint8_t& FlagsOf(int i, int j) const { return Flags()[Index(i, j)]; }
    double& RandomFieldOf(int i, int j) const { return RandomFields()[Index(i, j)]; }
    std::size_t Index(int i, int j) const {
        return static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(N) +
               static_cast<std::size_t>(j - 1);
    }
    const TExchangeSums& Sums() const { return ExchangeSums; }
    // The exchange constant of an enhanced site.
    double Enhancement() const { return EnhancementConstant; }

    // The neighbour-sum rule at (i, j) from the current spins; a copy site gets the value
    // of the site it copies.
    double ExchangeFieldAt(int i, int j) const {
        return ExchangeFieldWith(i, j, [this](int si, int sj) { return Code(si, sj); });
    }
    // The same with each term's code given by code(i, j).
    template <typename CodeOf>
    double ExchangeFieldWith(int i, int j, CodeOf code) const {
        const TSite source = CopySource(i, j, N);
        const int si = source.I;
        const int sj = source.J;
        if (si == 1 && sj == 1) {
            return ExchangeSums.Two[code(1, 2) | code(2, 1) << 2];
        }
        if (si == 1) {
            return ExchangeSums.Three[code(1, sj + 1) | code(2, sj) << 2 | code(1, sj - 1) << 4];
        }
        if (sj == 1) {
            return ExchangeSums.Three[code(si, 2) | code(si + 1, 1) << 2 | code(si - 1, 1) << 4];
        }
        return ExchangeSums.Four[code(si, sj - 1) | code(si, sj + 1) << 2 | code(si - 1, sj) << 4 |
                                 code(si + 1, sj) << 6];
    }

    // The event-driven sweep's schedule and sets, kept for the next run of this size.
    TEventSweepStore EventStore;

    // Whether the branch ends hand the spins to the window port (which takes a map of
    // doubles, 8 bytes a site while it is handed over).
    bool ReportsSpins = true;

private:
    unsigned Code(int i, int j) const { return compact_site::TermCode(FlagsOf(i, j)); }

    int N = 0;
    TPageArray FlagPages;
    TPageArray FieldPages;
    TExchangeSums ExchangeSums;
    double EnhancementConstant = 1.0;
};
