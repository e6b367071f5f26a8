// SPDX-License-Identifier: MIT
#include "memoryestimate.h"

#include <unistd.h>

#include <algorithm>

#include "latticestate.h"

namespace {

// The event-driven sweep keeps a few words per site; this bounds them.
constexpr std::uint64_t SweepBytesPerSite = 24;
// Four one-byte colour maps of the whole lattice.
constexpr std::uint64_t MapBytesPerSite = 4;

}  // namespace

std::uint64_t RealizationBytes(int n) {
    const auto capacity = static_cast<std::uint64_t>(CapacityForLattice(n));
    const std::uint64_t sites = capacity * capacity;
    return sites * ((SiteMapsPerState + 1) * sizeof(double) + SweepBytesPerSite + MapBytesPerSite);
}

std::uint64_t KeptMapBytes(int n, std::size_t snapshots) {
    const auto sites = static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(n);
    return sites * (MapBytesPerSite + snapshots);
}

std::uint64_t LoopBytes(long long steps, long long realizations) {
    const auto points = static_cast<std::uint64_t>(std::max(0LL, steps)) + 4;
    return points * 2 * sizeof(double) * static_cast<std::uint64_t>(std::max(0LL, realizations));
}

std::uint64_t PhysicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        return UINT64_MAX;  // unknown: refuse nothing
    }
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

int ThreadsThatFit(int requested, std::uint64_t realizationBytes, std::uint64_t physicalBytes) {
    const std::uint64_t usable = physicalBytes / 10 * 9;
    const std::uint64_t fitting = realizationBytes == 0 ? requested : usable / realizationBytes;
    return static_cast<int>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(requested), fitting));
}
