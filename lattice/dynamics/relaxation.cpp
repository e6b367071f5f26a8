// SPDX-License-Identifier: MIT
#include "relaxation.h"

#include <algorithm>
#include <functional>

// With exchange constants >= 0 a relaxation only reverses spins one way, each at most
// once. Negative ones can make spins reverse back and forth without end; far beyond any
// relaxation that ends, the run stops.
TRelaxation::TRelaxation(TFieldLattice& lattice)
    : Lattice(lattice),
      Stamp(static_cast<std::size_t>(lattice.Sites()), 0),
      ReversalLimit(64 * static_cast<std::size_t>(lattice.Sites()) + 1024) {}

void TRelaxation::NewPass() {
    if (Pass >= UINT32_MAX - 2) {  // the stamps would wrap: start them again
        std::fill(Stamp.begin(), Stamp.end(), 0);
        Pass = 0;
        for (int site : Next) {
            Stamp[site] = 1;  // already queued for the pass that starts now
        }
    }
    ++Pass;
}

// A site read by the spin that just reversed: visited later in this pass when it comes
// after that spin, else in the next one.
void TRelaxation::Queue(int site, int reversedSite) {
    if (site > reversedSite) {
        if (Stamp[site] != Pass) {
            Stamp[site] = Pass;
            Current.push_back(site);
            std::push_heap(Current.begin(), Current.end(), std::greater<>());
        }
    } else if (Stamp[site] != Pass + 1) {
        Stamp[site] = Pass + 1;
        Next.push_back(site);
    }
}

void TRelaxation::Reverse(int site) {
    double& spin = Lattice.Spin(site);
    spin = -spin;
    Change += spin > 0.0 ? 2 : -2;
}

// Clears the last relaxation's record and makes the candidates, each once, the first pass.
void TRelaxation::Start(const std::vector<int>& candidates) {
    Reversed.clear();
    Change = 0;
    Next.clear();
    NewPass();
    for (int site : candidates) {
        if (Stamp[site] != Pass) {
            Stamp[site] = Pass;
            Next.push_back(site);
        }
    }
}

const std::vector<int>& TRelaxation::Relax(double h, const std::vector<int>& candidates) {
    Start(candidates);
    --Pass;  // the candidates form the first pass, which starts below
    while (!Next.empty()) {
        NewPass();
        Current.swap(Next);
        Next.clear();
        std::make_heap(Current.begin(), Current.end(), std::greater<>());
        while (!Current.empty()) {
            std::pop_heap(Current.begin(), Current.end(), std::greater<>());
            const int site = Current.back();
            Current.pop_back();
            if (!Lattice.Unstable(site, h)) {
                continue;
            }
            Reverse(site);
            Reversed.push_back(site);
            if (Reversed.size() > ReversalLimit) {
                throw CommandError(EndlessRelaxationMessage);
            }
            Lattice.ForEachReader(site, [&](int reader) { Queue(reader, site); });
        }
    }
    return Reversed;
}

// A site becomes a candidate of the next generation once, however many reversals it reads;
// all of a generation's spins are looked at before any of them reverses.
const std::vector<int>& TRelaxation::RelaxInGenerations(double h,
                                                        const std::vector<int>& candidates) {
    LastGenerations = 0;
    Start(candidates);
    while (!Next.empty()) {
        Current.swap(Next);
        Next.clear();
        const std::size_t first = Reversed.size();
        for (int site : Current) {
            if (Lattice.Unstable(site, h)) {
                Reversed.push_back(site);
            }
        }
        if (Reversed.size() == first) {
            break;
        }
        ++LastGenerations;
        NewPass();
        for (std::size_t k = first; k < Reversed.size(); ++k) {
            Reverse(Reversed[k]);
        }
        for (std::size_t k = first; k < Reversed.size(); ++k) {
            Lattice.ForEachReader(Reversed[k], [&](int reader) {
                if (Stamp[reader] != Pass) {
                    Stamp[reader] = Pass;
                    Next.push_back(reader);
                }
            });
        }
    }
    Current.clear();
    return Reversed;
}
