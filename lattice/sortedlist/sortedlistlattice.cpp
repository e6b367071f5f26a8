// SPDX-License-Identifier: MIT
#include "sortedlistlattice.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "checkedarith.h"
#include "randomfieldorder.h"
#include "sortedlistfault.h"

TSortedListLattice::TSortedListLattice(TEnvironmentSites& sites)
    : Lattice(sites),
      Order(RandomFieldOrder(sites, KindStart)),
      State(sites.Slots(), 0),
      Members(static_cast<std::size_t>(sites.Environments()), 0),
      Pointers(Members.size()) {
    sites.ForEachSite([&](std::size_t site) {
        State[site] = static_cast<std::uint8_t>(sites.EnvironmentOf(site));
        Sum += sites.Down(site) ? -1 : 1;
    });
}

void TSortedListLattice::StartBranch(TSweepBranch branch) {
    Ascending = branch == TSweepBranch::Ascending;
    Started = false;
    std::fill(Members.begin(), Members.end(), 0);
    std::fill(Pointers.begin(), Pointers.end(), TPointer{});
    Lattice.ForEachSite([&](std::size_t site) {
        if (Member(site)) {
            ++Members[EnvironmentAt(site)];
        }
    });
}

// L = E + h + H: E + h at extended precision, then + H, stored as a double.
bool TSortedListLattice::Unstable(long double bias, double h) const {
    const double local = StoreDouble(bias + h);
    if (SortedListFault == TSortedListFault::ZeroFieldReverses) [[unlikely]] {
        return Ascending ? local >= 0.0 : local <= 0.0;
    }
    return Ascending ? local > 0.0 : local < 0.0;
}

long double TSortedListLattice::Bias(int environment, std::size_t site) const {
    return static_cast<long double>(Lattice.ExchangeField(environment)) + Lattice.RandomField(site);
}

bool TSortedListLattice::Crossed(int environment, std::size_t site, double h) const {
    return Unstable(Bias(environment, site), h);
}

// L = 0 at H = -(E + h); rounding may leave L at zero or on the stable side there, so the
// field moves on by single doubles until the spin is unstable.
double TSortedListLattice::FirstUnstableField(long double bias) const {
    const double toward = (Ascending ? 1.0 : -1.0) * std::numeric_limits<double>::infinity();
    double h = -static_cast<double>(bias);
    while (!Unstable(bias, h)) {
        h = std::nextafter(h, toward);
    }
    if (SortedListFault == TSortedListFault::ThresholdOneDoubleLate) [[unlikely]] {
        h = std::nextafter(h, toward);
    }
    return h;
}

// How far ahead the pointers ask for their sites: a pointer that walks over many sites at
// once (a field step) far ahead, one that moves a site at a time among the others (the
// search for the next instability) just ahead.
constexpr std::size_t WalkDistance = 16;
constexpr std::size_t StepDistance = 2;

void TSortedListLattice::Queue(std::size_t site) {
    State[site] |= Mark;
    Next.push_back(static_cast<std::uint32_t>(site));
}

// The first position whose site would be stable at the current field: the sites before it
// would be unstable, and Crossed holds for a prefix of the order.
void TSortedListLattice::PlaceAtCurrentField(int environment) {
    TPointer& pointer = Pointers[environment];
    std::size_t crossed = 0, stable = Length(environment);
    while (crossed < stable) {
        const std::size_t middle = crossed + (stable - crossed) / 2;
        if (Crossed(environment, SiteAt(environment, middle), Field)) {
            crossed = middle + 1;
        } else {
            stable = middle;
        }
    }
    pointer = TPointer{crossed, true, false, 0.0};
}

// A branch's first move: every site is looked at once, since the lattice need not be
// stable at the new orientation where the branch starts.
void TSortedListLattice::QueueUnstableEverywhere(double h) {
    Lattice.ForEachSite([&](std::size_t site) {
        if (Member(site) && Crossed(EnvironmentAt(site), site, h)) {
            Queue(site);
        }
    });
}

// Every pointer moves over the sites whose environment's threshold lies between the
// current field and h; those that are spins of the branch's orientation in that
// environment are unstable at h.
void TSortedListLattice::QueueCrossedSites(double h) {
    for (std::size_t e = 0; e < Pointers.size(); ++e) {
        TPointer& pointer = Pointers[e];
        if (Members[e] == 0) {
            pointer.Placed = false;  // placed again when the environment has spins again
            continue;
        }
        const int environment = static_cast<int>(e);
        if (!pointer.Placed) {
            PlaceAtCurrentField(environment);
        }
        // The bias of the site at the pointer is kept, so a pointer that does not move
        // reads nothing from memory.
        std::size_t position = pointer.Position;
        long double bias = pointer.HeadKnown ? pointer.Head : 0.0L;
        bool known = pointer.HeadKnown;
        const std::size_t length = Length(environment);
        while (position < length) {
            const std::size_t site = SiteAt(environment, position);
            if (!known) {
                bias = Bias(environment, site);
            }
            known = false;
            if (!Unstable(bias, h)) {
                pointer.Head = bias;
                pointer.HeadKnown = true;
                break;
            }
            if (Member(site) && EnvironmentAt(site) == environment && !Marked(site)) {
                Queue(site);
            }
            ++position;
            PrefetchAhead(environment, position, WalkDistance);
            pointer.HeadKnown = false;
        }
        pointer.Position = position;
    }
}

long long TSortedListLattice::MoveTo(double h) {
    Next.clear();
    if (!Started) {
        Started = true;
        QueueUnstableEverywhere(h);
    } else {
        QueueCrossedSites(h);
    }
    Field = h;
    const long long reversed = Relax(h);
    LastShape = {};
    if (Span && reversed > 0) {
        LastShape = {LastGenerations, Span->Spans(Reversed)};
    }
    return reversed;
}

// A reader of a reversed spin: its environment follows the new spin, and a spin of the
// branch's orientation that is now unstable joins the next generation.
void TSortedListLattice::Refresh(std::size_t site, double h, bool stale) {
    const int before = EnvironmentAt(site);
    const int environment = stale ? before : Lattice.EnvironmentOf(site);
    const bool member = Member(site);
    if (environment != before) {
        State[site] = static_cast<std::uint8_t>((State[site] & Mark) | environment);
        if (member) {
            --Members[before];
            ++Members[environment];
        }
    }
    if (member && !Marked(site) && Crossed(environment, site, h)) {
        Queue(site);
    }
}

// Generation by generation: each reverses its spins, then looks at their readers, whose
// unstable spins make the next one. With constants >= 0 an unstable spin stays unstable
// while others reverse, so the result is that of any order of reversals.
long long TSortedListLattice::Relax(double h) {
    long long reversed = 0;
    LastGenerations = 0;
    Reversed.clear();
    const bool faulty = SortedListFault == TSortedListFault::ReaderNotRefreshed;
    while (!Next.empty()) {
        Current.swap(Next);
        Next.clear();
        ++LastGenerations;
        // A large generation is reversed in storage order: its sites and their readers are
        // then read as a sweep reads them, not at random. The order changes no result.
        if (Current.size() > 64) {
            std::sort(Current.begin(), Current.end());
        }
        for (const std::uint32_t site : Current) {
            Lattice.Reverse(site);
            State[site] &= EnvironmentBits;
            --Members[EnvironmentAt(site)];
            Sum += Ascending ? 2 : -2;
        }
        reversed += static_cast<long long>(Current.size());
        if (Span) {
            for (const std::uint32_t site : Current) {
                Reversed.push_back(Lattice.SweepNumber(site));
            }
        }
        for (const std::uint32_t site : Current) {
            int readers = 0;
            Lattice.ForEachReader(
                site, [&](std::size_t reader) { Refresh(reader, h, faulty && ++readers == 4); });
        }
    }
    return reversed;
}

// The pointers' sites are compared by their biases E + h: the first unstable field falls as
// the bias rises, so the smallest bias going down (the largest going up) has the first
// threshold, and only the winner's threshold is formed.
std::optional<double> TSortedListLattice::NextInstability(double bound) {
    const auto sooner = [&](long double a, long double b) { return Ascending ? a > b : a < b; };
    Active.clear();
    for (std::size_t e = 0; e < Pointers.size(); ++e) {
        if (Members[e] == 0) {
            Pointers[e].Placed = false;
            continue;
        }
        TPointer& pointer = Pointers[e];
        if (!pointer.Placed) {
            PlaceAtCurrentField(static_cast<int>(e));
        }
        if (pointer.Position >= Length(static_cast<int>(e))) {
            continue;
        }
        if (!pointer.HeadKnown) {
            pointer.Head = Bias(static_cast<int>(e), SiteAt(static_cast<int>(e), pointer.Position));
            pointer.HeadKnown = true;
        }
        Active.push_back(static_cast<int>(e));
    }
    // The active environments in a heap, the soonest head on top. A site at a pointer that
    // is not a spin of that environment is passed, as the field would pass it.
    const auto later = [&](int a, int b) { return sooner(Pointers[b].Head, Pointers[a].Head); };
    std::make_heap(Active.begin(), Active.end(), later);
    while (!Active.empty()) {
        const int environment = Active.front();
        TPointer& pointer = Pointers[environment];
        if (!Unstable(pointer.Head, bound)) {
            return std::nullopt;  // its threshold lies beyond the bound
        }
        const std::size_t site = SiteAt(environment, pointer.Position);
        if (Member(site) && EnvironmentAt(site) == environment) {
            return FirstUnstableField(pointer.Head);
        }
        PrefetchAhead(environment, pointer.Position + 1, StepDistance);
        std::pop_heap(Active.begin(), Active.end(), later);
        if (++pointer.Position == Length(environment)) {
            Active.pop_back();
            continue;
        }
        pointer.Head = Bias(environment, SiteAt(environment, pointer.Position));
        std::push_heap(Active.begin(), Active.end(), later);
    }
    return std::nullopt;
}
