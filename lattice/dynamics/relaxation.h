// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "fieldlattice.h"

// Relaxation at a fixed field: the sites are visited in sweep order again and again,
// and a visited spin reverses when it points against its local field, until a whole
// sweep reverses nothing. Only a site that was unstable at the start, or whose
// exchange field changed since its last visit, can reverse, so each pass visits just
// those, still in sweep order: a site read by a spin that reversed is visited later in
// the same pass when it comes after that spin, else in the next pass. The result is
// that of whole sweeps, spin for spin.
inline constexpr const char* EndlessRelaxationMessage =
    "The relaxation does not end: negative exchange constants keep spins reversing back and "
    "forth";

class TRelaxation {
public:
    explicit TRelaxation(TFieldLattice& lattice);

    // Relaxes at the field h from the candidates (every site that may be unstable, in
    // any order, repeats allowed). Returns the reversed sites in the order they reversed.
    // Throws CommandError when the spins keep reversing far beyond any relaxation that ends.
    const std::vector<int>& Relax(double h, const std::vector<int>& candidates);
    // The same, generation by generation: the candidates unstable at h reverse together,
    // then those of their readers now unstable, and so on. Only for exchange constants >= 0,
    // where an unstable spin stays unstable while others reverse, so that the result is that
    // of the sweep order.
    const std::vector<int>& RelaxInGenerations(double h, const std::vector<int>& candidates);
    // How much the last relaxation changed the sum of the spins. With negative constants a
    // spin may reverse more than once, so this is not twice the reversed spins' sum.
    long long SpinChange() const { return Change; }
    // The generations of the last relaxation in generations.
    int Generations() const { return LastGenerations; }

private:
    void Queue(int site, int reversedSite);
    void NewPass();
    void Start(const std::vector<int>& candidates);
    void Reverse(int site);

    TFieldLattice& Lattice;
    std::vector<std::uint32_t> Stamp;  // the pass in which a site was last queued
    std::uint32_t Pass = 0;
    std::vector<int> Current;  // min-heap of the sites still to visit in this pass
    std::vector<int> Next;
    std::vector<int> Reversed;
    std::size_t ReversalLimit;
    long long Change = 0;
    int LastGenerations = 0;
};
