// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "compactlattice.h"
#include "dynamicsoptions.h"
#include "prefetchline.h"

// The compact lattice as the sorted-list dynamics see it. A site is named by its index in
// the lattice's storage; the dynamics run on its top-left n x n block, with copied edges
// (n is the lattice's size) or as a torus (the lattice is one larger, so that every site of
// the torus has random draws of its own). Each site has an environment: the value of its
// exchange field, which the neighbours' spins and constants decide. The distinct values the
// neighbour rule can give are numbered once per group of sites (below). While the dynamics
// run, the upper bits of each site's flags (the visiting sweep's signs and schedule, which
// the dynamics do not use) hold the site's environment within its group and a mark; the
// dynamics clear them when they end (ClearMarks).
class TEnvironmentSites {
public:
    // At most this many environments in a group fit the flags' bits, and as many in all
    // fit the tables of bytes.
    static constexpr int MaxInGroup = 16;
    static constexpr int MaxEnvironments = 255;

    TEnvironmentSites(TCompactLattice& lattice, int n, TEdges edges);

    // Whether every value of the lattice's table of sums has a number.
    bool Fits() const { return !Overflow; }

    int Size() const { return N; }
    std::size_t Sites() const { return static_cast<std::size_t>(N) * static_cast<std::size_t>(N); }
    // Every storage index, including those outside the block.
    std::size_t Slots() const { return StorageStride * StorageStride; }
    std::size_t IndexOf(int i, int j) const {
        return static_cast<std::size_t>(i - 1) * StorageStride + static_cast<std::size_t>(j - 1);
    }
    // The site's number in sweep order, (i - 1) n + (j - 1).
    int SweepNumber(std::size_t site) const {
        const std::size_t row = Row(site);
        return static_cast<int>(row) * N + static_cast<int>(site - row * StorageStride);
    }
    TEdges EdgeRule() const { return Periodic ? TEdges::Periodic : TEdges::Copied; }

    bool Down(std::size_t site) const { return (Flags[site] & compact_site::SpinDown) != 0; }
    void Reverse(std::size_t site) { Flags[site] ^= compact_site::SpinDown; }
    void SetDown(std::size_t site, bool down) {
        Flags[site] = static_cast<std::uint8_t>((Flags[site] & ~compact_site::SpinDown) |
                                                (down ? compact_site::SpinDown : 0));
    }
    double RandomField(std::size_t site) const { return Fields[site]; }
    // Asks the processor for what a look at the site will read.
    void PrefetchFlags(std::size_t site) const { PrefetchLine(Flags + site); }
    void PrefetchField(std::size_t site) const { PrefetchLine(Fields + site); }
    // The same for the site `rows` rows above (< 0) or below. A row beyond the lattice is
    // asked for as well: a hint never faults, and no bounds are worked out.
    void PrefetchFieldRow(std::size_t site, std::ptrdiff_t rows) const {
        PrefetchLine(RowsAway(Fields + site, rows));
    }
    void PrefetchFlagsRow(std::size_t site, std::ptrdiff_t rows) const {
        PrefetchLine(RowsAway(Flags + site, rows));
    }

    // The environment a site had when it last kept one (SetEnvironment), and its mark.
    int KeptEnvironment(std::size_t site) const {
        return KeptEnvironment(site, EnvironmentOf(site));
    }
    // The same, knowing an environment of the site's group (its present one, say).
    int KeptEnvironment(std::size_t site, int ofGroup) const {
        return InGroup[GroupOfEnvironment(ofGroup)][KeptLocal(site)];
    }
    // Whether the site kept this environment; it must be one of the site's group.
    bool Keeps(std::size_t site, int environment) const {
        return KeptLocal(site) == LocalNumber[environment];
    }
    // Whether a site is down (or up) and keeps an environment, in one look at its flags.
    struct TSpinAndEnvironment {
        std::uint8_t Bits = 0;
        std::uint8_t Value = 0;
    };
    TSpinAndEnvironment SpinAndEnvironment(bool down, int environment) const {
        return {static_cast<std::uint8_t>(compact_site::SpinDown | LocalBits),
                static_cast<std::uint8_t>((down ? compact_site::SpinDown : 0) |
                                          LocalNumber[environment] << LocalShift)};
    }
    bool Has(std::size_t site, TSpinAndEnvironment state) const {
        return (Flags[site] & state.Bits) == state.Value;
    }
    void SetEnvironment(std::size_t site, int environment) {
        Flags[site] = static_cast<std::uint8_t>((Flags[site] & ~LocalBits) |
                                                LocalNumber[environment] << LocalShift);
    }
    bool Marked(std::size_t site) const { return (Flags[site] & MarkBit) != 0; }
    void Mark(std::size_t site) { Flags[site] |= MarkBit; }
    void Unmark(std::size_t site) { Flags[site] &= static_cast<std::uint8_t>(~MarkBit); }
    // Leaves every site with its spin and constant only.
    void ClearMarks();
    // Until the first SetEnvironment, the bits of the environment hold the site's group,
    // which then costs no look at the neighbours (the order of the random fields is built
    // from them).
    void KeepGroups();
    int KeptGroup(std::size_t site) const { return KeptLocal(site); }

    int Environments() const { return static_cast<int>(Values.size()); }
    double ExchangeField(int environment) const { return Values[environment]; }
    // Sites sum two, three or four terms by the neighbour rule (on a torus every site sums
    // four), and of those terms none to all are an enhanced neighbour's. Neither changes
    // while the spins reverse: the group of a site, kind x 5 + enhanced terms, fixes the
    // few environments it can have, and each environment belongs to one group. (An
    // environment's pointer then walks only the sites that can have it.)
    static constexpr int Groups = 15;
    int GroupOfEnvironment(int environment) const { return EnvironmentGroups[environment]; }
    // The environment of a site from the neighbours' spins and constants as they stand.
    int EnvironmentOf(std::size_t site) const {
        const std::size_t row = Row(site);
        const std::size_t column = site - row * StorageStride;
        return Inner(row, column) ? InnerEnvironmentOf(site) : EdgeEnvironmentOf(site);
    }
    // Calls visit(site, environment) for every site of the block, in sweep order, with the
    // environment EnvironmentOf gives.
    template <typename Visit>
    void ForEachEnvironment(Visit&& visit) const {
        const auto n = static_cast<std::size_t>(N);
        for (std::size_t row = 0; row < n; ++row) {
            const std::size_t first = row * StorageStride;
            if (!Inner(row, 1)) {
                for (std::size_t site = first; site < first + n; ++site) {
                    visit(site, EdgeEnvironmentOf(site));
                }
                continue;
            }
            visit(first, EdgeEnvironmentOf(first));
            for (std::size_t site = first + 1; site < first + n - 1; ++site) {
                visit(site, InnerEnvironmentOf(site));
            }
            visit(first + n - 1, EdgeEnvironmentOf(first + n - 1));
        }
    }

    // Calls visit(site) for every site of the block, in sweep order.
    template <typename Visit>
    void ForEachSite(Visit&& visit) const {
        for (int i = 1; i <= N; ++i) {
            for (int j = 1; j <= N; ++j) {
                visit(IndexOf(i, j));
            }
        }
    }

    // Calls reader(r) for every site whose exchange field has a term of this site's spin:
    // at most four neighbours, each with at most three copies.
    static constexpr std::size_t MaxReaders = 16;
    template <typename Reader>
    void ForEachReader(std::size_t site, Reader&& reader) const {
        const std::size_t row = Row(site);
        const std::size_t column = site - row * StorageStride;
        if (Periodic && Inner(row, column)) {
            reader(site - 1);
            reader(site + 1);
            reader(site - StorageStride);
            reader(site + StorageStride);
            return;
        }
        const int i = static_cast<int>(row) + 1;
        const int j = static_cast<int>(column) + 1;
        if (Periodic) {
            reader(IndexOf(i, Previous(j)));
            reader(IndexOf(i, Next(j)));
            reader(IndexOf(Previous(i), j));
            reader(IndexOf(Next(i), j));
            return;
        }
        ForEachCopiedReader(i, j, reader);
    }

private:
    template <typename Reader>
    void ForEachCopiedReader(int i, int j, Reader& reader) const;
    int Number(double value, int group);
    int KeptLocal(std::size_t site) const { return (Flags[site] & LocalBits) >> LocalShift; }
    static constexpr int LocalShift = 2;
    static constexpr std::uint8_t LocalBits = 0x0f << LocalShift;
    static constexpr std::uint8_t MarkBit = 1u << 6;
    unsigned Code(int i, int j) const { return Term(IndexOf(i, j)); }
    unsigned Term(std::size_t site) const { return compact_site::TermCode(Flags[site]); }
    int InnerEnvironmentOf(std::size_t site) const {
        return FourEnvironment[Term(site - 1) | Term(site + 1) << 2 |
                               Term(site - StorageStride) << 4 | Term(site + StorageStride) << 6];
    }
    int EdgeEnvironmentOf(std::size_t site) const;
    // The address of the entry `rows` rows from this one, worked out as a number: it may
    // lie outside the lattice.
    template <typename T>
    const void* RowsAway(const T* entry, std::ptrdiff_t rows) const {
        const auto bytes = rows * static_cast<std::ptrdiff_t>(StorageStride * sizeof(T));
        return reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(entry) +
                                             static_cast<std::uintptr_t>(bytes));
    }
    // Neither on the first nor on the last row or column: both edge rules then take the
    // four neighbours as they lie in storage.
    bool Inner(std::size_t row, std::size_t column) const {
        const auto inner = static_cast<std::size_t>(N) - 2;
        return row - 1 < inner && column - 1 < inner;  // 1 <= row, column <= N - 2
    }
    int Previous(int i) const { return i == 1 ? N : i - 1; }
    int Next(int i) const { return i == N ? 1 : i + 1; }

    std::uint8_t* Flags;
    const double* Fields;
    int N;
    std::size_t StorageStride;
    // site / StorageStride by a multiplication: exact for every index below 2^32, as the
    // lattice's are.
    std::uint64_t RowFactor;
    std::size_t Row(std::size_t site) const {
        return static_cast<std::size_t>(
            (static_cast<unsigned __int128>(RowFactor) * static_cast<std::uint32_t>(site)) >> 64);
    }
    bool Periodic;
    std::vector<double> Values;
    std::vector<int> EnvironmentGroups;
    std::vector<std::uint8_t> LocalNumber;  // an environment's number within its group
    std::array<std::array<std::uint8_t, MaxInGroup>, Groups> InGroup{};
    bool Overflow = false;
    // The environment of each entry of the table of sums.
    std::vector<std::uint8_t> TwoEnvironment, ThreeEnvironment, FourEnvironment;
};

#include "sitereaders.h"

template <typename Reader>
void TEnvironmentSites::ForEachCopiedReader(int i, int j, Reader& reader) const {
    ::ForEachReader(i, j, N, [&](int ri, int rj) { reader(IndexOf(ri, rj)); });
}
