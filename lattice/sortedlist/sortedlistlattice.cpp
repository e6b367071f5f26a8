// SPDX-License-Identifier: MIT
#include "sortedlistlattice.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "checkedarith.h"
#include "sortedlistfault.h"
#include "sortsites.h"

TSortedListLattice::TSortedListLattice(TEnvironmentSites& sites)
    : Lattice(sites),
      Order(nullptr),
      Members(static_cast<std::size_t>(sites.Environments()), 0),
      Pointers(Members.size()),
      Idle(static_cast<int>(Members.size())),
      Leaves(std::bit_ceil(Members.size() + 1)),
      Winner(2 * Leaves, Idle),
      Keys(Members.size() + 1, IdleKey),
      IsDirty(Members.size(), 0) {
    sites.ClearMarks();  // the flags' upper bits hold what the preparation left there
    CountSpins();
    OrderPages.ResizeZeroed(sites.Sites() * sizeof(std::uint32_t));
    Order = static_cast<std::uint32_t*>(OrderPages.Data());
    sites.KeepGroups();
    RandomFieldOrder(sites, GroupStart, Order);
}

// L = E + h + H: E + h at extended precision, then + H, stored as a double.
// Inline: it runs at every look at a site, and a call passes the bias through memory.
[[gnu::always_inline]] inline bool TSortedListLattice::Unstable(long double bias, double h) const {
    const double local = StoreDouble(bias + h);
    if (SortedListFault == TSortedListFault::ZeroFieldReverses) [[unlikely]] {
        return Ascending ? local >= 0.0 : local <= 0.0;
    }
    return Ascending ? local > 0.0 : local < 0.0;
}

void TSortedListLattice::CountSpins() {
    Sum = 0;
    Lattice.ForEachSite([&](std::size_t site) { Sum += Lattice.Down(site) ? -1 : 1; });
}

TSortedListLattice::~TSortedListLattice() {
    Lattice.ClearMarks();
}

void TSortedListLattice::StartBranch(TSweepBranch branch) {
    Ascending = branch == TSweepBranch::Ascending;
    Started = false;
    std::fill(Members.begin(), Members.end(), 0);
    std::fill(Pointers.begin(), Pointers.end(), TPointer{});
    // Spins that reversed on the branch before kept the environment they reversed in.
    Lattice.ForEachEnvironment([&](std::size_t site, int environment) {
        Lattice.SetEnvironment(site, environment);
        if (Member(site)) {
            ++Members[environment];
        }
    });
    std::fill(Winner.begin(), Winner.end(), Idle);
    std::fill(Keys.begin(), Keys.end(), IdleKey);
    Candidates.clear();
    for (std::size_t e = 0; e < Members.size(); ++e) {
        MarkDirty(static_cast<int>(e));
    }
}

// The middle and the whole of the keys' 80 bits.
constexpr unsigned __int128 KeyTop = static_cast<unsigned __int128>(1) << 79;
constexpr unsigned __int128 KeyMask = (KeyTop << 1) - 1;

// An environment's head takes part while the environment has spins of the branch's
// orientation and its pointer has sites left; the one that turns unstable first wins. Its
// key orders the heads as the branch meets them: the bias's bits as an integer in the order
// of the values (going down the smallest first, going up the largest). The candidates are
// ordered by the same keys.
TSortedListLattice::TKey TSortedListLattice::KeyOf(long double bias) const {
    std::uint64_t mantissa = 0;
    std::uint16_t signAndExponent = 0;
    std::memcpy(&mantissa, &bias, sizeof mantissa);
    std::memcpy(&signAndExponent, reinterpret_cast<const char*>(&bias) + sizeof mantissa,
                sizeof signAndExponent);
    const TKey magnitude = static_cast<TKey>(signAndExponent & 0x7fffu) << 64 | mantissa;
    const TKey ascending =
        (signAndExponent & 0x8000u) != 0 ? KeyTop - 1 - magnitude : KeyTop + magnitude;
    if (SortedListFault == TSortedListFault::HeadsInDownwardOrder) [[unlikely]] {
        return ascending;
    }
    return Ascending ? KeyMask - ascending : ascending;
}

// The bias a key was formed from.
long double TSortedListLattice::BiasOfKey(TKey key) const {
    const bool flipped = Ascending && SortedListFault != TSortedListFault::HeadsInDownwardOrder;
    const TKey ascending = flipped ? KeyMask - key : key;
    const bool negative = ascending < KeyTop;
    const TKey magnitude = negative ? KeyTop - 1 - ascending : ascending - KeyTop;
    const auto mantissa = static_cast<std::uint64_t>(magnitude);
    const auto signAndExponent = static_cast<std::uint16_t>(
        static_cast<std::uint16_t>(magnitude >> 64) | (negative ? 0x8000u : 0u));
    long double bias = 0.0L;
    std::memcpy(&bias, &mantissa, sizeof mantissa);
    std::memcpy(reinterpret_cast<char*>(&bias) + sizeof mantissa, &signAndExponent,
                sizeof signAndExponent);
    return bias;
}

void TSortedListLattice::Update(int environment) {
    const TPointer& pointer = Pointers[environment];
    const bool live =
        Members[environment] > 0 && pointer.Placed && pointer.Position < Length(environment);
    Keys[environment] = live ? KeyOf(pointer.Head) : IdleKey;
    std::size_t node = Leaves + static_cast<std::size_t>(environment);
    Winner[node] = live ? environment : Idle;
    for (node /= 2; node >= 1; node /= 2) {
        const int left = Winner[2 * node], right = Winner[2 * node + 1];
        Winner[node] = Keys[right] < Keys[left] ? right : left;
    }
}

void TSortedListLattice::MarkDirty(int environment) {
    if (IsDirty[environment] == 0) {
        IsDirty[environment] = 1;
        Dirty.push_back(environment);
    }
}

// The environments whose spins came or went since the last look: one left without spins
// gives up its place, one that has spins again is placed at the current field, and both
// take their part in the tree again.
void TSortedListLattice::Flush() {
    for (const int environment : Dirty) {
        IsDirty[environment] = 0;
        TPointer& pointer = Pointers[environment];
        if (Members[environment] == 0) {
            pointer.Placed = false;
        } else {
            if (!pointer.Placed) {
                PlaceAtCurrentField(environment);
            }
            ReadHead(environment);
        }
        Update(environment);
    }
    Dirty.clear();
}

void TSortedListLattice::ReadHead(int environment) {
    TPointer& pointer = Pointers[environment];
    if (!pointer.HeadKnown && pointer.Position < Length(environment)) {
        PlacePointer(environment, pointer.Position,
                     Bias(environment, SiteAt(environment, pointer.Position)));
    }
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

// How far ahead the pointers ask for their sites as they walk.
constexpr std::size_t WalkDistance = 32;
// How far ahead a generation asks for the sites around its spins.
constexpr std::size_t RelaxDistance = 8;

// The lines a reversal and the refresh of its readers read: the random fields and flags of
// the rows above, at and below, and the flags of two rows more, which the readers'
// environments read.
[[gnu::always_inline]] inline void TSortedListLattice::PrefetchNeighbourhood(
    std::size_t site) const {
    for (const std::ptrdiff_t rows : {-1, 0, 1}) {
        Lattice.PrefetchFieldRow(site, rows);
    }
    for (const std::ptrdiff_t rows : {-2, -1, 0, 1, 2}) {
        Lattice.PrefetchFlagsRow(site, rows);
    }
}

// The same two rows further out, where an avalanche's second generation reads: the random
// fields of the rows two above and below, the flags of those three above and below.
void TSortedListLattice::PrefetchAvalancheStart(std::size_t site) const {
    PrefetchNeighbourhood(site);
    for (const std::ptrdiff_t rows : {-2, 2}) {
        Lattice.PrefetchFieldRow(site, rows);
    }
    for (const std::ptrdiff_t rows : {-3, 3}) {
        Lattice.PrefetchFlagsRow(site, rows);
    }
}

void TSortedListLattice::Queue(std::size_t site) {
    Lattice.Mark(site);
    Next.push_back(static_cast<std::uint32_t>(site));
}

// The pointer at the first site that would be stable at the current field, its bias read:
// the sites before it would be unstable.
void TSortedListLattice::PlaceAtCurrentField(int environment) {
    long double bias = 0.0L;
    const std::size_t position = FirstStable(environment, 0, Field, bias);
    PlacePointer(environment, position, bias);
}

// The pointer at `position`, whose site's bias is `bias` when there is one.
void TSortedListLattice::PlacePointer(int environment, std::size_t position, long double bias) {
    TPointer& pointer = Pointers[environment];
    pointer = TPointer{position, true, false, 0.0L};
    if (position < Length(environment)) {
        const std::size_t site = SiteAt(environment, position);
        pointer.HeadKnown = true;
        pointer.Head = bias;
        pointer.HeadSite = static_cast<std::uint32_t>(site);
        pointer.HeadField = Lattice.RandomField(site);
    }
}

// A branch's first move: every site is looked at once, since the lattice need not be
// stable at the new orientation where the branch starts.
void TSortedListLattice::QueueUnstableEverywhere(double h) {
    Lattice.ForEachSite([&](std::size_t site) {
        if (Member(site) && Crossed(Lattice.EnvironmentOf(site), site, h)) {
            Queue(site);
        }
    });
}

// Every pointer moves over the sites whose environment's threshold lies between the
// current field and h; those that are spins of the branch's orientation in that
// environment are unstable at h.
void TSortedListLattice::QueueCrossedSites(double h) {
    Flush();
    for (int environment = Winner[1];
         environment != Idle && Unstable(Pointers[environment].Head, h); environment = Winner[1]) {
        TPointer& pointer = Pointers[environment];
        const std::size_t from = pointer.Position;
        std::size_t to = CrossedEnd(environment, h);
        if (SortedListFault == TSortedListFault::LastCrossedSiteLeft && to - from > 1)
            [[unlikely]] {
            --to;
        }
        const TWalk walk = WalkOf(environment);
        const std::size_t length = Length(environment);
        const auto member = Lattice.SpinAndEnvironment(Ascending, environment);
        for (std::size_t position = from; position < to; ++position) {
            if (position + WalkDistance < length) {
                Lattice.PrefetchFlags(walk(position + WalkDistance));
            }
            const std::size_t site = walk(position);
            if (Lattice.Has(site, member) && !Marked(site)) {
                Queue(site);
            }
        }
        Update(environment);
    }
}

// Moves the pointer, whose head is crossed at h, to the first site that is not, and reads
// that site's bias.
std::size_t TSortedListLattice::CrossedEnd(int environment, double h) {
    TPointer& pointer = Pointers[environment];
    long double bias = 0.0L;
    const std::size_t stable = FirstStable(environment, pointer.Position + 1, h, bias);
    PlacePointer(environment, stable, bias);
    return stable;
}

// The first position from `from` on whose site is not crossed at h, the sites before `from`
// being crossed, and that site's bias in `stableBias`. The crossed sites are a prefix of
// the order, so the end is found by doubling steps and then halving them: a few random
// fields read, not one a site.
std::size_t TSortedListLattice::FirstStable(int environment, std::size_t from, double h,
                                            long double& stableBias) const {
    const std::size_t length = Length(environment);
    std::size_t crossed = from;   // the sites before it are crossed
    std::size_t stable = length;  // the sites from it on are not
    // Whether the site there is crossed; the bias of one that is not is kept.
    const auto crossedAt = [&](std::size_t position) {
        const long double bias = Bias(environment, SiteAt(environment, position));
        if (Unstable(bias, h)) {
            return true;
        }
        stableBias = bias;
        return false;
    };
    for (std::size_t step = 1; crossed < stable; step *= 2) {
        const std::size_t probe = std::min(crossed + step - 1, length - 1);
        if (!crossedAt(probe)) {
            stable = probe;
            break;
        }
        crossed = probe + 1;
    }
    while (crossed < stable) {
        const std::size_t middle = crossed + (stable - crossed) / 2;
        if (crossedAt(middle)) {
            crossed = middle + 1;
        } else {
            stable = middle;
        }
    }
    return stable;
}

long long TSortedListLattice::MoveTo(double h) {
    Next.clear();
    if (!Started) {
        Started = true;
        QueueUnstableEverywhere(h);
    } else {
        QueueCandidates(h);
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

// A reader of a reversed spin that is still of the branch's orientation: its environment
// follows the new spin, and if it is now unstable it joins the next generation; if not, and
// the new environment's pointer has passed it, it becomes a candidate. (A spin that
// reversed already keeps its environment until the next branch begins: on this one it
// reverses no more.)
[[gnu::always_inline]] inline void TSortedListLattice::Refresh(std::size_t site, double h,
                                                               bool stale) {
    if (!Member(site)) {
        return;
    }
    const int now = Lattice.EnvironmentOf(site);
    const int before = Lattice.KeptEnvironment(site, now);
    const int environment = stale ? before : now;
    if (environment != before) {
        Lattice.SetEnvironment(site, environment);
        if (--Members[before] == 0) {
            MarkDirty(before);
        }
        if (++Members[environment] == 1) {
            MarkDirty(environment);
        }
    }
    if (Marked(site)) {
        return;
    }
    const long double bias = Bias(environment, site);
    if (Unstable(bias, h)) {
        Queue(site);
    } else if (environment != before && Passed(environment, site)) {
        PushCandidate(bias, site, environment);
    }
}

// By digits through a scratch array of at most a 16th of a byte a site; the rare larger
// generation (a lattice with little disorder) by comparison.
void TSortedListLattice::SortGeneration() {
    if (Current.size() <= Lattice.Sites() / 64) {
        SortSites(Current, Lattice.Slots(), Scratch);
    } else {
        std::sort(Current.begin(), Current.end());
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
            SortGeneration();
        }
        // The first sites' neighbourhoods at once; each later one a few sites ahead.
        for (std::size_t k = 0; k < std::min(RelaxDistance, Current.size()); ++k) {
            PrefetchNeighbourhood(Current[k]);
        }
        for (std::size_t k = 0; k < Current.size(); ++k) {
            const std::uint32_t site = Current[k];
            if (k + RelaxDistance < Current.size()) {
                PrefetchNeighbourhood(Current[k + RelaxDistance]);
            }
            Lattice.Reverse(site);
            Lattice.Unmark(site);
            const int environment = Lattice.KeptEnvironment(site);
            if (--Members[environment] == 0) {
                MarkDirty(environment);
            }
            Sum += Ascending ? 2 : -2;
        }
        reversed += static_cast<long long>(Current.size());
        if (Span) {
            for (const std::uint32_t site : Current) {
                Reversed.push_back(Lattice.SweepNumber(site));
            }
        }
        for (std::size_t k = 0; k < Current.size(); ++k) {
            const std::uint32_t site = Current[k];
            if (k + RelaxDistance < Current.size()) {
                PrefetchNeighbourhood(Current[k + RelaxDistance]);
            }
            // Gathered first, so that one inlined refresh serves every edge rule.
            std::array<std::size_t, TEnvironmentSites::MaxReaders> readers;
            std::size_t count = 0;
            Lattice.ForEachReader(site, [&](std::size_t reader) { readers[count++] = reader; });
            for (std::size_t r = 0; r < count; ++r) {
                Refresh(readers[r], h, faulty && r == 3);
            }
        }
    }
    return reversed;
}

void TSortedListLattice::PushCandidate(long double bias, std::size_t site, int environment) {
    Candidates.push_back(KeyOf(bias) << 40 | static_cast<TCandidate>(site) << 8 |
                         static_cast<TCandidate>(environment));
    std::push_heap(Candidates.begin(), Candidates.end(), std::greater<>());
}

void TSortedListLattice::PopCandidate() {
    std::pop_heap(Candidates.begin(), Candidates.end(), std::greater<>());
    Candidates.pop_back();
}

// A candidate whose spin reversed or whose environment changed since it was kept.
void TSortedListLattice::DropStaleCandidates() {
    while (!Candidates.empty() && !StillCandidate(Candidates.front())) {
        PopCandidate();
    }
}

// The candidates crossed at h, the first ones of the heap, join the first generation.
void TSortedListLattice::QueueCandidates(double h) {
    while (!Candidates.empty() && Unstable(BiasOfKey(KeyOfCandidate(Candidates.front())), h)) {
        const TCandidate candidate = Candidates.front();
        PopCandidate();
        const std::size_t site = SiteOfCandidate(candidate);
        if (StillCandidate(candidate) && !Marked(site)) {
            Queue(site);
        }
    }
}

// Whether the environment's pointer has passed the site (then the site, joining the
// environment, must be kept as a candidate): whether it comes before the pointer's site in
// the order, by random field and then index. (Equal biases do not tell: a joining site of
// the same bias as the head may lie on either side, and on a lattice of equal fields every
// one does.) A pointer yet to be placed will meet every site that is not crossed.
bool TSortedListLattice::Passed(int environment, std::size_t site) const {
    const TPointer& pointer = Pointers[environment];
    if (!pointer.Placed) {
        return false;
    }
    if (pointer.Position >= Length(environment)) {
        return true;
    }
    const double h = Lattice.RandomField(site);
    return Ascending ? h > pointer.HeadField || (h == pointer.HeadField && site > pointer.HeadSite)
                     : h < pointer.HeadField || (h == pointer.HeadField && site < pointer.HeadSite);
}

// How many sites the search's pointer passes at a time.
constexpr std::size_t StretchLength = 64;

// Moves the pointer over a stretch of sites; those that are spins of its environment become
// candidates.
void TSortedListLattice::Collect(int environment) {
    TPointer& pointer = Pointers[environment];
    const std::size_t length = Length(environment);
    const std::size_t from = pointer.Position;
    const std::size_t to = std::min(from + StretchLength, length);
    const TWalk walk = WalkOf(environment);
    // A member of the branch's orientation that keeps this environment.
    const auto member = Lattice.SpinAndEnvironment(Ascending, environment);
    const auto isCandidate = [&](std::size_t site) { return Lattice.Has(site, member); };
    if (to < length) {
        Lattice.PrefetchField(walk(to));  // the next head
    }
    for (std::size_t position = from; position < to; ++position) {
        if (position + WalkDistance < length) {
            Lattice.PrefetchFlags(walk(position + WalkDistance));
        }
        // The flags asked for earlier tell whose random field will be read.
        if (position + WalkDistance / 2 < length) {
            const std::size_t ahead = walk(position + WalkDistance / 2);
            if (isCandidate(ahead)) {
                Lattice.PrefetchField(ahead);
            }
        }
        const std::size_t site = walk(position);
        if (isCandidate(site)) {
            PushCandidate(Bias(environment, site), site, environment);
            // An avalanche may begin there soon: its lines are on their way meanwhile.
            PrefetchAvalancheStart(site);
        }
    }
    pointer.Position = to;
    pointer.HeadKnown = false;
    ReadHead(environment);
    Update(environment);
}

// The first candidate is the next instability unless the first head comes before it: then
// that pointer moves on. Heads and candidates are compared by their biases: the first
// unstable field falls as the bias rises, so the smallest bias going down (the largest going
// up) has the first threshold, and only the winner's threshold is formed.
std::optional<double> TSortedListLattice::NextInstability(double bound) {
    Flush();
    for (;;) {
        DropStaleCandidates();
        const int environment = Winner[1];
        if (!Candidates.empty() &&
            (environment == Idle || KeyOfCandidate(Candidates.front()) <= Keys[environment])) {
            const long double bias = BiasOfKey(KeyOfCandidate(Candidates.front()));
            if (!Unstable(bias, bound)) {
                return std::nullopt;  // its threshold lies beyond the bound
            }
            PrefetchNeighbourhood(SiteOfCandidate(Candidates.front()));  // its avalanche
            return FirstUnstableField(bias);
        }
        if (environment == Idle || !Unstable(Pointers[environment].Head, bound)) {
            return std::nullopt;
        }
        Collect(environment);
    }
}
