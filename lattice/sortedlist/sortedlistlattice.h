// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "avalanches.h"
#include "commandport.h"
#include "environmentsites.h"
#include "pagearray.h"
#include "randomfieldorder.h"
#include "spantest.h"

// A lattice kept stable while the applied field moves along a branch (each spin along
// its local field, or the field zero), by the sorted-list method. Within one environment
// the local field L = E + h + H, rounded as the window rounds it, is monotone in the random
// field h, so one order of the sites by h serves every environment: going down, a +1 spin
// of environment E becomes unstable sooner the smaller its h. Each environment has a
// pointer into that order that only moves forward: every site before it would be unstable
// at the current field were it a +1 spin of that environment, so, the lattice being
// stable, none is, or else it is kept as a candidate (below). Moving the field moves the
// pointers over the sites it makes unstable; an avalanche then grows from neighbour to
// neighbour in generations. Going up the same holds for -1 spins, the order read from its
// end. Needs exchange constants >= 0, so that a spin reverses at most once a branch.
//
// The search for the next instability (the adiabatic dynamics) moves the pointers a stretch
// of sites at a time, reading only the flags of the sites it passes, and keeps the spins of
// each stretch that are of its environment as candidates in a heap ordered by bias; the next
// instability is the first candidate unless a pointer's head comes before it.
class TSortedListLattice {
public:
    explicit TSortedListLattice(TEnvironmentSites& sites);
    ~TSortedListLattice();
    TSortedListLattice(const TSortedListLattice&) = delete;
    TSortedListLattice& operator=(const TSortedListLattice&) = delete;

    // Going down +1 spins can become unstable, going up -1 spins.
    void StartBranch(TSweepBranch branch);
    // Moves the field to h (along the branch) and relaxes; returns the spins reversed.
    long long MoveTo(double h);
    // The next field along the branch at which a spin becomes unstable, when it is not
    // beyond `bound`.
    std::optional<double> NextInstability(double bound);

    // The sum of the n x n spins, kept up to date.
    long long SpinSum() const { return Sum; }
    // The generations of the last move's avalanche (0 when it reversed nothing).
    int Generations() const { return LastGenerations; }
    // From now on every move measures the shape of its avalanche.
    void KeepShapes() { Span.emplace(Lattice.Size(), Lattice.EdgeRule()); }
    void StopShapes() { Span.reset(); }
    TAvalancheShape Shape() const { return LastShape; }
    TEnvironmentSites& Sites() { return Lattice; }
    const TEnvironmentSites& Sites() const { return Lattice; }
    // Counts the spins again after they were set from outside; a branch must start next.
    void CountSpins();

private:
    struct TPointer {
        std::size_t Position = 0;
        bool Placed = false;     // Position is valid for the current field
        bool HeadKnown = false;  // Head is the bias E + h of the site there
        long double Head = 0.0;
        // The site there and its random field, which place it in the order exactly.
        std::uint32_t HeadSite = 0;
        double HeadField = 0.0;
    };
    void PlacePointer(int environment, std::size_t position, long double bias);
    // A site is marked while it waits in the next generation.
    bool Marked(std::size_t site) const { return Lattice.Marked(site); }
    bool Member(std::size_t site) const { return Lattice.Down(site) == Ascending; }
    // The sites an environment's pointer walks: those of its group, in the branch's order.
    std::size_t Length(int environment) const {
        const int group = Lattice.GroupOfEnvironment(environment);
        return GroupStart[group + 1] - GroupStart[group];
    }
    // Those sites by position, from a pointer into the order and a step looked up once.
    struct TWalk {
        const std::uint32_t* First;
        std::ptrdiff_t Step;
        std::size_t operator()(std::size_t position) const {
            return First[Step * static_cast<std::ptrdiff_t>(position)];
        }
    };
    TWalk WalkOf(int environment) const {
        const int group = Lattice.GroupOfEnvironment(environment);
        return Ascending ? TWalk{Order + GroupStart[group + 1] - 1, -1}
                         : TWalk{Order + GroupStart[group], 1};
    }
    std::size_t SiteAt(int environment, std::size_t position) const {
        return WalkOf(environment)(position);
    }
    // Whether a spin of the branch's orientation in this environment is unstable at h.
    bool Unstable(long double bias, double h) const;
    long double Bias(int environment, std::size_t site) const;
    bool Crossed(int environment, std::size_t site, double h) const;
    double FirstUnstableField(long double bias) const;

    void Queue(std::size_t site);
    void PrefetchNeighbourhood(std::size_t site) const;
    void PrefetchAvalancheStart(std::size_t site) const;
    std::size_t CrossedEnd(int environment, double h);
    std::size_t FirstStable(int environment, std::size_t from, double h,
                            long double& stableBias) const;
    void PlaceAtCurrentField(int environment);
    void ReadHead(int environment);
    // The environments' heads in a tournament tree: Winner[1] is the one whose threshold
    // comes first, Idle when no environment has a spin left to reverse.
    using TKey = unsigned __int128;
    static constexpr TKey IdleKey = ~static_cast<TKey>(0);
    // Keys take 80 bits, the bits of an extended value.
    TKey KeyOf(long double bias) const;
    long double BiasOfKey(TKey key) const;
    // A candidate: its bias's key above the site (32 bits) and its environment (8 bits),
    // so that candidates compare as their biases.
    using TCandidate = TKey;
    static TKey KeyOfCandidate(TCandidate c) { return c >> 40; }
    static std::size_t SiteOfCandidate(TCandidate c) { return static_cast<std::uint32_t>(c >> 8); }
    static int EnvironmentOfCandidate(TCandidate c) { return static_cast<std::uint8_t>(c); }
    void PushCandidate(long double bias, std::size_t site, int environment);
    void PopCandidate();
    bool StillCandidate(TCandidate c) const {
        const std::size_t site = SiteOfCandidate(c);
        return Member(site) && Lattice.Keeps(site, EnvironmentOfCandidate(c));
    }
    void DropStaleCandidates();
    void QueueCandidates(double h);
    bool Passed(int environment, std::size_t site) const;
    void Collect(int environment);
    void Update(int environment);
    void MarkDirty(int environment);
    void Flush();
    void QueueUnstableEverywhere(double h);
    void QueueCrossedSites(double h);
    void Refresh(std::size_t site, double h, bool stale);
    void SortGeneration();
    long long Relax(double h);

    TEnvironmentSites& Lattice;
    TPageArray OrderPages;  // in 2 MB pages: it is read at many places at once
    TGroupStarts GroupStart{};
    std::uint32_t* Order;
    std::vector<long long> Members;  // spins of the branch's orientation per environment
    std::vector<TPointer> Pointers;
    int Idle;
    std::size_t Leaves;
    std::vector<int> Winner;
    std::vector<TKey> Keys;  // by environment, and IdleKey for Idle
    std::vector<std::uint8_t> IsDirty;
    std::vector<int> Dirty;
    std::vector<TCandidate> Candidates;  // a heap, the smallest key first
    std::vector<std::uint32_t> Current, Next, Scratch;
    bool Ascending = false;
    bool Started = false;  // whether the branch made its first move
    double Field = 0.0;    // the field the lattice is stable at
    long long Sum = 0;
    int LastGenerations = 0;
    std::optional<TSpanTest> Span;  // while shapes are kept
    std::vector<int> Reversed;      // the last move's sites by sweep number, while kept
    TAvalancheShape LastShape;
};
