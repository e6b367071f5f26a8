// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

#include "avalanches.h"
#include "dynamicsoptions.h"
#include "latticestate.h"
#include "runparameters.h"
#include "stablelattice.h"

// One realization's lattice to explore field by field with the zero-temperature dynamics
// of the runner's relaxed and adiabatic loops. It starts as "Run LEE Constants" (seeded
// with the realization's seed) and "Run QRF Fields" leave it, every spin +1, which is the
// stable state of an infinite field: the applied field starts at +infinity.
class TExploredLattice {
public:
    // A torus (periodic edges) of N takes the generated N x N block of the (N + 1) x (N + 1)
    // lattice, as the runner's dynamics do. The parameters are converted and checked.
    TExploredLattice(const TRunParameters& parameters, std::uint32_t seed, TEdges edges);
    TExploredLattice(const TExploredLattice&) = delete;
    TExploredLattice& operator=(const TExploredLattice&) = delete;

    int Size() const { return N; }
    // The maps' rows are Capacity() doubles apart; site (i, j) of 1..N is entry
    // (i - 1) x Capacity() + (j - 1).
    int Capacity() const { return State.Capacity(); }
    const double* RandomFields() const { return State.RandomField.Values.data(); }
    const double* ExchangeConstants() const { return State.Exchange.Values.data(); }
    const double* Spins() const { return State.Spin.Values.data(); }

    double Field() const { return Applied; }
    long long SpinSum() const { return Stable->SpinSum(); }
    // The spin sum over N x N, as the loops' magnetizations are formed.
    double Magnetization() const;

    // The field jumps to h and the spins relax in sweep order until every spin points along
    // its local field (a step of the relaxed dynamics). Returns the number of reversals.
    // Throws CommandError when the relaxation does not end (K < 0).
    long long Relax(double h);

    // The field moves slowly to h: at each field on the way where a spin turns unstable the
    // lattice relaxes, one avalanche, before the field moves on (the adiabatic dynamics).
    // Returns the avalanches in order with the magnetization after each. Between two
    // avalanches `stop` is looked at; a stop leaves the field at the last avalanche's.
    struct TStep {
        double Field;
        long long Size;
        double Magnetization;
    };
    std::vector<TStep> SweepTo(double h, const std::atomic<bool>& stop);

private:
    // The queue of the spins the field can turn, for a move from the present field to h.
    TSweepBranch Toward(double h);

    std::mutex Moving;  // one move at a time, whichever thread asks
    int N;
    TLatticeState State;
    std::optional<TStableLattice> Stable;
    double Applied = std::numeric_limits<double>::infinity();
    std::optional<TSweepBranch> Branch;
};
