// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "checkedarith.h"
#include "commandport.h"
#include "fieldsign.h"
#include "latticestorage.h"
#include "runscalars.h"
#include "sitemap.h"

// Every per-site map of the lattice, and the scalars the three commands leave for
// one another (TRunScalars). The window's instance lives for the whole program,
// holds 300 x 300 sites and starts all zero; the runner and the tests make their own,
// of the capacity they need. It is the window's lattice storage (latticestorage.h): a
// site's key is its index in the maps.
struct TLatticeState : TRunScalars {
    explicit TLatticeState(int capacity = MaxLatticeSize)
        : Spin(capacity, 0),
          RandomField(capacity, 1),
          ExchangeEnergy(capacity, 2),
          ExchangeField(capacity, 3),
          Exchange(capacity, 4),
          PrevLocalField(capacity, 5),
          LocalField(capacity, 6) {}

    int Capacity() const { return Spin.Capacity; }
    std::size_t Index(int i, int j) const { return Spin.Index(i, j); }

    // The exchange command's steps.
    void StartExchange(int n) {
        for (TSiteMap* map :
             {&Exchange, &ExchangeEnergy, &ExchangeField, &PrevLocalField, &LocalField}) {
            FillBlock(*map, n, 0.0);
        }
        FillBlock(Spin, n, 1.0);
    }
    void SetExchange(int i, int j, bool enhanced, double constant) {
        Exchange(i, j) = enhanced ? constant : 1.0;
    }
    void EndExchange() {}
    void FormExchangeEnergies(int n);  // neighboursum.h
    double ExchangeEnergyAt(int i, int j) const { return ExchangeEnergy(i, j); }

    // The random-field command's steps.
    void ClearRandomFields(int n) { FillBlock(RandomField, n, 0.0); }
    void SetRandomField(int i, int j, double value) { RandomField(i, j) = value; }
    double RandomFieldAt(int i, int j) const { return RandomField(i, j); }

    // A visit's steps, by key.
    double SpinAt(std::size_t k) const { return Spin.Values[k]; }
    bool FlipsAt(TSweepBranch branch, std::size_t k) const {
        // Going down a zero product keeps the spin; going up it reverses it.
        const double prev = PrevLocalField.Values[k];
        const double local = LocalField.Values[k];
        return branch == TSweepBranch::Descending
                   ? hysteresis_detail::ProductNegative(prev, local)
                   : !hysteresis_detail::ProductPositive(prev, local);
    }
    void Reverse(std::size_t k) { Spin.Values[k] = -Spin.Values[k]; }
    void ShiftLocalField(std::size_t k) { PrevLocalField.Values[k] = LocalField.Values[k]; }
    // Evaluates entry (i, j) of the exchange-field map and stores it (neighboursum.h).
    double UpdateExchangeField(int i, int j, int n);
    void SetLocalField(std::size_t k, double exchangeField, double h) {
        LocalField.Values[k] =
            StoreDouble(static_cast<long double>(exchangeField) + RandomField.Values[k] + h);
    }
    void StartLocalFields(std::size_t k, double exchangeField, double h) {
        SetLocalField(k, exchangeField, h);
        PrevLocalField.Values[k] = LocalField.Values[k];
    }
    TFieldSign PrevSign(std::size_t k) const { return SignOf(PrevLocalField.Values[k]); }
    TFieldSign LocalSign(std::size_t k) const { return SignOf(LocalField.Values[k]); }

    // Spins are +1, -1 or 0, so every partial sum is a whole number far inside the
    // double range: adding them as integers gives the same sum as adding doubles.
    long SpinSum(int n) const {
        long sum = 0;
        for (int i = 1; i <= n; ++i) {
            const double* row = &Spin.Values[Spin.Index(i, 1)];
            for (int j = 0; j < n; ++j) {
                sum += static_cast<int>(row[j]);
            }
        }
        return sum;
    }
    std::int32_t CountSpins(int n, double value) const {
        std::int32_t count = 0;
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j <= n; ++j) {
                count += Spin(i, j) == value ? 1 : 0;
            }
        }
        return count;
    }
    void ResetSpins(int n) { FillBlock(Spin, n, 1.0); }
    void ReportBranchEnd(TCommandPort& window, TSweepBranch branch, int n) const {
        window.BranchEnded(branch, Spin, n);
    }

    TSiteMap Spin;
    TSiteMap RandomField;
    TSiteMap ExchangeEnergy;
    TSiteMap ExchangeField;
    TSiteMap Exchange;
    TSiteMap PrevLocalField;
    TSiteMap LocalField;
};

static_assert(LatticeStorage<TLatticeState>);

// The smallest capacity that holds a lattice of size n: a lattice of size 1 reads
// the sites (1, 2) and (2, 1) as neighbours, so at least 2.
inline int CapacityForLattice(int n) {
    return n < 2 ? 2 : n;
}

// The number of site maps a state holds, for memory estimates.
inline constexpr int SiteMapsPerState = 7;
