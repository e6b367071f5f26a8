// SPDX-License-Identifier: MIT
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>

#include "commandport.h"
#include "fieldsign.h"
#include "runscalars.h"

// What the "Run" sequence needs of whatever holds a run's spins: the run's scalars, the
// spins counted and reset over sites 1..n x 1..n, and the spins a branch ends with. Every
// lattice storage is one; so is the sorted-list dynamics' state, which keeps its spins
// elsewhere and has no local fields of the sweep before.
template <typename S>
concept SweepState = std::derived_from<S, TRunScalars> &&
    requires(S& s, const S& c, int n, double x, TSweepBranch branch, TCommandPort& window) {
    { c.CountSpins(n, x) } -> std::same_as<std::int32_t>;
    s.ResetSpins(n);
    c.ReportBranchEnd(window, branch, n);
};

// What the commands and the sweeps need of a lattice, whatever way it stores its sites.
// Sites are named by (i, j), 1..n each, or by the key Index(i, j) the storage gives them.
// Every operation keeps the window's arithmetic and rounding points, so two storages that
// satisfy this give the same bits wherever both can hold the lattice.
template <typename L>
concept LatticeStorage = SweepState<L> &&
    requires(L& l, const L& c, int i, int j, int n, std::size_t k, double x, bool b,
             TSweepBranch branch, TCommandPort& window) {
    { c.Index(i, j) } -> std::same_as<std::size_t>;

    // "Run LEE Constants": n x n sites, every spin +1, every field and constant cleared;
    // then each site's constant, enhanced (x) or 1; then the energies at those spins.
    l.StartExchange(n);
    l.SetExchange(i, j, b, x);
    l.EndExchange();
    l.FormExchangeEnergies(n);
    { c.ExchangeEnergyAt(i, j) } -> std::same_as<double>;

    // "Run QRF Fields": the random fields of sites 1..n x 1..n, cleared, then set one by one.
    l.ClearRandomFields(n);
    l.SetRandomField(i, j, x);
    { c.RandomFieldAt(i, j) } -> std::same_as<double>;

    // A visit: the spin (+1, -1, or 0 before any exchange command); whether the two latest
    // local fields reverse it on this branch, the reversal, and the latest local field made
    // the previous one; the exchange field by the neighbour rule from the current spins
    // (kept where the storage keeps it); the new local field from it at the field x.
    { c.SpinAt(k) } -> std::same_as<double>;
    { c.FlipsAt(branch, k) } -> std::same_as<bool>;
    l.Reverse(k);
    l.ShiftLocalField(k);
    { l.UpdateExchangeField(i, j, n) } -> std::same_as<double>;
    l.SetLocalField(k, x, x);
    l.StartLocalFields(k, x, x);  // the initial pass: both local fields at once
    // The signs of the two latest local fields, which the event-driven sweeps keep.
    { c.PrevSign(k) } -> std::same_as<TFieldSign>;
    { c.LocalSign(k) } -> std::same_as<TFieldSign>;

    // Counting and resetting over sites 1..n x 1..n, and the spins a branch ends with.
    { c.SpinSum(n) } -> std::same_as<long>;
    { c.CountSpins(n, x) } -> std::same_as<std::int32_t>;
    l.ResetSpins(n);
    c.ReportBranchEnd(window, branch, n);
};
