// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "boundarycopy.h"
#include "checkedarith.h"
#include "commandport.h"
#include "compactsite.h"
#include "eventsweepstore.h"
#include "exchangesums.h"
#include "latticestorage.h"
#include "pagearray.h"
#include "runscalars.h"

// The runner's lattice: 9 bytes a site instead of the window's seven maps of doubles.
// It holds what the three commands leave for one another and what their results need,
// for a lattice whose exchange constants are 1 or one enhancement constant K and whose
// spins are +1 or -1 (what the exchange command leaves). The exchange field is looked up
// from the neighbours' codes (exchangesums.h). Sites are stored row by row, (i, j) at
// (i - 1) N + j - 1; a lattice can be sized again for the next realization and keeps its
// pages when the size stays. It is a lattice storage (latticestorage.h): a site's key is its
// index.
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
    // The rule at an interior site, from its flags in place: the four terms' codes in the
    // rule's order (previous in row, next in row, previous row, next row).
    static unsigned InteriorCode(const std::uint8_t* site, std::size_t stride) {
        using compact_site::TermCode;
        return TermCode(site[-1]) | TermCode(site[1]) << 2 | TermCode(*(site - stride)) << 4 |
               TermCode(*(site + stride)) << 6;
    }
    double InteriorExchangeField(std::size_t k) const {
        return ExchangeSums.Four[InteriorCode(Flags() + k, static_cast<std::size_t>(N))];
    }

    // The exchange command's steps. Every enhanced site takes the same constant; it is
    // set for the whole lattice when the command ends.
    void StartExchange(int n) {
        Resize(n);  // every spin +1
        PendingEnhancement.reset();
    }
    void SetExchange(int i, int j, bool enhanced, double constant);
    void EndExchange() {
        SetEnhancement(PendingEnhancement.value_or(1.0));
        PendingEnhancement.reset();
    }
    // The energies are not kept: with every spin +1 a site's energy is its exchange field.
    void FormExchangeEnergies(int) {}
    double ExchangeEnergyAt(int i, int j) const { return ExchangeFieldAt(i, j); }

    // The random-field command's steps.
    void ClearRandomFields(int n);
    void SetRandomField(int i, int j, double value) { RandomFieldOf(i, j) = value; }
    double RandomFieldAt(int i, int j) const { return RandomFieldOf(i, j); }

    // A visit's steps, by key. Only the signs of the local fields are kept.
    double SpinAt(std::size_t k) const {
        return (Flags()[k] & compact_site::SpinDown) != 0 ? -1.0 : 1.0;
    }
    bool FlipsAt(TSweepBranch branch, std::size_t k) const {
        return ::FlipsAt(branch, PrevSign(k), LocalSign(k));
    }
    void Reverse(std::size_t k) const { Flags()[k] ^= compact_site::SpinDown; }
    void ShiftLocalField(std::size_t k) const {
        Flags()[k] = compact_site::WithSigns(Flags()[k], LocalSign(k), LocalSign(k));
    }
    // The lattice keeps no exchange field: it is looked up from the current spins.
    double UpdateExchangeField(int i, int j, int) const {
        if (i > 1 && i < N && j > 1 && j < N) [[likely]] {
            return InteriorExchangeField(Index(i, j));
        }
        return ExchangeFieldAt(i, j);
    }
    void SetLocalField(std::size_t k, double exchangeField, double h) const {
        Flags()[k] = compact_site::WithSigns(Flags()[k], PrevSign(k),
                                             LocalFieldSign(exchangeField, RandomFields()[k], h));
    }
    void StartLocalFields(std::size_t k, double exchangeField, double h) const {
        const TFieldSign sign = LocalFieldSign(exchangeField, RandomFields()[k], h);
        Flags()[k] = compact_site::WithSigns(Flags()[k], sign, sign);
    }
    TFieldSign PrevSign(std::size_t k) const { return compact_site::PrevSign(Flags()[k]); }
    TFieldSign LocalSign(std::size_t k) const { return compact_site::LocalSign(Flags()[k]); }

    // The local field's sign after step 4 of a visit: the window adds the exchange field,
    // the random field and the applied field at extended precision and stores a double.
    static TFieldSign LocalFieldSign(double exchangeField, double randomField, double h) {
        return SignOf(StoreDouble(static_cast<long double>(exchangeField) + randomField + h));
    }

    // Counting and resetting over the whole lattice (n is its size).
    long SpinSum(int n) const;
    std::int32_t CountSpins(int n, double value) const;
    void ResetSpins(int n) const;
    void ReportBranchEnd(TCommandPort& window, TSweepBranch branch, int n) const;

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
    std::optional<double> PendingEnhancement;
};

static_assert(LatticeStorage<TCompactLattice>);
