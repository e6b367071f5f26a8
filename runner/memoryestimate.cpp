// SPDX-License-Identifier: MIT
#include "memoryestimate.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>

#include "compactrealization.h"
#include "dynamicsrealization.h"
#include "latticestate.h"

namespace {

// The event-driven sweep keeps a few words per site; this bounds them.
constexpr std::uint64_t SweepBytesPerSite = 24;
// Four one-byte colour maps of the whole lattice.
constexpr std::uint64_t MapBytesPerSite = 4;

// Measured on a run of 20 000 realizations of a 1 x 1 lattice with 2 and 200 steps:
// the result and its copies without files; with files also summary.json's tree, the
// texts of loop.csv and the journal's archive.
constexpr std::uint64_t KeptBytesPerRealization = 1024;
constexpr std::uint64_t KeptBytesPerLoopPoint = 12;
// An adiabatic loop point in its trace (measured: 7 bytes at N = 500, 6 at N = 4000, fewer
// the denser the avalanches).
constexpr std::uint64_t KeptBytesPerAvalanchePoint = 6;
constexpr std::uint64_t FileBytesPerRealization = 1024;
constexpr std::uint64_t FileBytesPerLoopPoint = 40;
// An avalanche kept for avalanches.csv: its record, its journal bytes and its line.
constexpr std::uint64_t KeptBytesPerAvalanche = 32;
constexpr std::uint64_t FileBytesPerAvalanche = 72;

// The relaxed and adiabatic dynamics on the window's lattice: besides its maps, the
// relaxation's and refresh stamps (12 bytes a site), the spins a loop ends with (8), the
// lists of unstable and reversed sites (at most 12) and the queue: by step for the
// relaxed dynamics (12), of thresholds for the adiabatic ones (16, and 12 more for the
// relaxed ones' aligned start).
constexpr std::uint64_t DynamicsBytesPerSite = 32 + 12;
constexpr std::uint64_t StepQueueBytesPerSite = 12;
constexpr std::uint64_t ThresholdQueueBytesPerSite = 16;
// The sorted-list dynamics on the compact lattice: its 9 bytes a site (which also hold each
// site's environment while the dynamics run), the order of the sites by random field (4)
// and, while the sort runs, its buckets' bounds and one bucket gathered with its fields
// (counted as a quarter byte, more than the 2 MB at most they take on any lattice of more
// than 8 million sites; the scratch array of a large generation's sort later takes at most
// a 16th). The search's candidates are a few hundred whatever the lattice (a stretch of 64
// sites of each environment and the spins that join one behind its pointer).
constexpr std::uint64_t SortedDynamicsBytesPerSite = CompactSiteBytes + 4;
constexpr std::uint64_t SortedDynamicsSitesPerSortByte = 4;

// A "Key: N kB" line of a /proc file, in bytes; nothing when it is missing.
std::uint64_t ProcKilobytes(const char* file, const std::string& key) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(key + ':')) {
            return std::stoull(line.substr(key.size() + 1)) * 1024;
        }
    }
    return 0;
}

// What a resource limit leaves beyond what the process already uses of it.
std::uint64_t LimitLeft(int resource, std::uint64_t used) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return UINT64_MAX;
    }
    return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

}  // namespace

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

std::uint64_t SaturatingMultiply(std::uint64_t a, std::uint64_t b) {
    return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

std::uint64_t RealizationBytes(int n) {
    const auto capacity = static_cast<std::uint64_t>(CapacityForLattice(n));
    const std::uint64_t sites = capacity * capacity;
    return SaturatingMultiply(
        sites, (SiteMapsPerState + 1) * sizeof(double) + SweepBytesPerSite + MapBytesPerSite);
}

std::uint64_t RealizationBytes(const TRunParameters& parameters, bool keepsMaps) {
    if (!CompactLatticeFits(parameters)) {
        return RealizationBytes(parameters.Size);
    }
    const auto n = static_cast<std::uint64_t>(parameters.Size);
    const std::uint64_t mapBytes = keepsMaps ? MapBytesPerSite + sizeof(double) : 0;
    const std::uint64_t fieldSteps =
        SaturatingAdd(static_cast<std::uint64_t>(std::max(0, parameters.Steps)), 4);
    const std::uint64_t sweepBytes =
        CompactEventSweepFits(parameters.Size) ? CompactEventSweepSiteBytes : 0;
    return SaturatingAdd(SaturatingMultiply(n * n, CompactSiteBytes + sweepBytes + mapBytes),
                         SaturatingMultiply(fieldSteps, sizeof(double)));
}

std::uint64_t DynamicsRealizationBytes(const TRunParameters& parameters,
                                       const TDynamicsOptions& dynamics, bool withProtocols,
                                       bool keepsMaps) {
    const int n = parameters.Size;
    if (!SortedDynamicsFit(parameters, dynamics)) {
        return DynamicsRealizationBytes(n, dynamics);
    }
    const auto prepared =
        static_cast<std::uint64_t>(n) + (dynamics.Edges == TEdges::Periodic ? 1 : 0);
    const auto sites = static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(n);
    // The protocols keep at most two states of the spins, a bit a site each.
    const std::uint64_t kept = withProtocols ? sites / 4 + 16 : 0;
    const std::uint64_t lattice = SaturatingMultiply(prepared, prepared);
    return SaturatingAdd(
        SaturatingAdd(SaturatingAdd(SaturatingMultiply(lattice, SortedDynamicsBytesPerSite),
                                    lattice / SortedDynamicsSitesPerSortByte),
                      kept),
        keepsMaps ? SaturatingMultiply(sites, MapBytesPerSite + sizeof(double)) : 0);
}

std::uint64_t DynamicsRealizationBytes(int n, const TDynamicsOptions& dynamics) {
    const int prepared = n + (dynamics.Edges == TEdges::Periodic ? 1 : 0);
    const auto capacity = static_cast<std::uint64_t>(CapacityForLattice(prepared));
    const std::uint64_t mapBytes =
        SaturatingMultiply(SaturatingMultiply(capacity, capacity),
                           (SiteMapsPerState + 1) * sizeof(double) + MapBytesPerSite);
    const bool thresholds =
        dynamics.Dynamics == TDynamics::Adiabatic || dynamics.Start == TStart::Aligned;
    const std::uint64_t perSite =
        DynamicsBytesPerSite +
        (dynamics.Dynamics == TDynamics::Relaxed ? StepQueueBytesPerSite : 0) +
        (thresholds ? ThresholdQueueBytesPerSite : 0);
    const auto sites = static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(n);
    return SaturatingAdd(mapBytes, SaturatingMultiply(sites, perSite));
}

TKeptItems KeptItems(const TRunParameters& parameters, const TDynamicsOptions& dynamics) {
    const auto loops = static_cast<std::uint64_t>(std::max(1, dynamics.Loops));
    if (dynamics.Dynamics != TDynamics::Adiabatic) {
        const std::uint64_t points =
            SaturatingAdd(static_cast<std::uint64_t>(std::max(0, parameters.Steps)), 4);
        return {SaturatingMultiply(points, loops), 0};
    }
    const auto n = static_cast<std::uint64_t>(std::max(0, parameters.Size));
    const std::uint64_t bound = SaturatingMultiply(SaturatingMultiply(2 * n, n), loops);
    const long double sd =
        std::fabs(parameters.Values[ParameterIndex(TParameter::StandardDeviation)]);
    const long double reach =
        std::max(std::fabs(parameters.Values[ParameterIndex(TParameter::InitialField)]),
                 std::fabs(parameters.Values[ParameterIndex(TParameter::MinimumField)])) +
        4;
    // P(|h| <= reach) for a Gaussian of deviation sd (every field within reach at sd 0).
    const long double within =
        sd > 0 ? static_cast<long double>(
                     std::erf(static_cast<double>(reach / (sd * 1.4142135623730950488L))))
               : 1;
    const long double share = sd / (sd + 4) * within;
    const long double expected = std::ceil(static_cast<long double>(bound) * share);
    const std::uint64_t avalanches =
        std::isfinite(expected) && expected < static_cast<long double>(bound)
            ? static_cast<std::uint64_t>(expected)
            : bound;
    // Every point of the loop, its branches' ends included, is in the trace.
    return {0, SaturatingAdd(avalanches, SaturatingMultiply(4, loops)),
            dynamics.KeepAvalanches ? avalanches : 0};
}

std::uint64_t ProtocolPoints(const TRunParameters& parameters, const TProtocolOptions& protocols) {
    const std::uint64_t branch =
        SaturatingAdd(static_cast<std::uint64_t>(std::max(0, parameters.Steps)) / 2, 2);
    std::uint64_t points = protocols.Sequence.size();
    if (protocols.Forc) {
        points = SaturatingAdd(points, SaturatingMultiply(branch, protocols.Forc->Count));
    }
    if (protocols.Minor) {
        points = SaturatingAdd(points, SaturatingMultiply(2 * branch, protocols.Minor->Count));
    }
    return points;
}

std::uint64_t KeptBytes(const TKeptItems& items, long long realizations, bool withFiles) {
    std::uint64_t each = SaturatingAdd(
        SaturatingAdd(KeptBytesPerRealization,
                      SaturatingMultiply(items.AvalanchePoints, KeptBytesPerAvalanchePoint)),
        SaturatingAdd(SaturatingMultiply(items.LoopPoints, KeptBytesPerLoopPoint),
                      SaturatingMultiply(items.Avalanches, KeptBytesPerAvalanche)));
    if (withFiles) {
        each = SaturatingAdd(
            each, SaturatingAdd(
                      FileBytesPerRealization,
                      SaturatingAdd(
                          SaturatingMultiply(SaturatingAdd(items.LoopPoints, items.AvalanchePoints),
                                             FileBytesPerLoopPoint),
                          SaturatingMultiply(items.Avalanches, FileBytesPerAvalanche))));
    }
    return SaturatingMultiply(each, static_cast<std::uint64_t>(std::max(0LL, realizations)));
}

std::uint64_t AvailableMemoryBytes() {
    std::uint64_t available = ProcKilobytes("/proc/meminfo", "MemAvailable");
    if (available == 0) {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        available = pages > 0 && pageSize > 0
                        ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize)
                        : UINT64_MAX;
    }
    available =
        std::min(available, LimitLeft(RLIMIT_AS, ProcKilobytes("/proc/self/status", "VmSize")));
    return std::min(available,
                    LimitLeft(RLIMIT_DATA, ProcKilobytes("/proc/self/status", "VmData")));
}

std::uint64_t ThreadOverheadBytes() {
    return LimitLeft(RLIMIT_AS, 0) == UINT64_MAX ? 0 : 72ull << 20;
}

int ThreadsThatFit(int requested, std::uint64_t realizationBytes, std::uint64_t physicalBytes) {
    const std::uint64_t usable = physicalBytes / 10 * 9;
    const std::uint64_t fitting = realizationBytes == 0 ? requested : usable / realizationBytes;
    return static_cast<int>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(requested), fitting));
}
