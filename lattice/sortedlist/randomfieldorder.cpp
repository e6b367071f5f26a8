// SPDX-License-Identifier: MIT
#include "randomfieldorder.h"

#include <algorithm>
#include <cmath>

#include "pagearray.h"

void RandomFieldOrder(const TEnvironmentSites& sites, TGroupStarts& groupStart,
                      std::uint32_t* order) {
    constexpr int groups = TEnvironmentSites::Groups;
    const auto groupOf = [&](std::size_t site) { return sites.KeptGroup(site); };
    double low = 0.0, high = 0.0;
    bool first = true;
    std::array<std::size_t, groups> members{};
    sites.ForEachSite([&](std::size_t site) {
        const double h = sites.RandomField(site);
        low = first || h < low ? h : low;
        high = first || h > high ? h : high;
        first = false;
        ++members[groupOf(site)];
    });
    // Each group's sites in buckets of about 16 by field.
    std::array<std::size_t, groups + 1> firstBucket{};
    std::array<double, groups> scale{};
    for (int g = 0; g < groups; ++g) {
        const std::size_t count = std::max<std::size_t>(1, members[g] / 16);
        firstBucket[g + 1] = firstBucket[g] + count;
        // (h - low) x scale rounds monotonely, so a larger field never lands in an earlier
        // bucket. Fields too close together for the scale make one bucket.
        const double s = high > low ? static_cast<double>(count) / (high - low) : 0.0;
        scale[g] = std::isfinite(s) ? s : 0.0;
    }
    const std::size_t buckets = firstBucket[groups];
    const auto bucketOf = [&](std::size_t site) {
        const int g = groupOf(site);
        const std::size_t count = firstBucket[g + 1] - firstBucket[g];
        const double position = (sites.RandomField(site) - low) * scale[g];
        return firstBucket[g] + (position < static_cast<double>(count)
                                     ? static_cast<std::size_t>(position)
                                     : count - 1);
    };
    // edge[b + 1] counts bucket b, then marks its end; filling the bucket from its end
    // leaves it marking the bucket's beginning.
    TPageArray edgePages;
    edgePages.ResizeZeroed((buckets + 1) * sizeof(std::uint32_t));
    auto* const edge = static_cast<std::uint32_t*>(edgePages.Data());
    sites.ForEachSite([&](std::size_t site) { ++edge[bucketOf(site) + 1]; });
    for (std::size_t b = 0; b < buckets; ++b) {
        edge[b + 1] += edge[b];
    }
    for (int g = 0; g <= groups; ++g) {
        groupStart[g] = edge[firstBucket[g]];
    }
    sites.ForEachSite([&](std::size_t site) {
        order[--edge[bucketOf(site) + 1]] = static_cast<std::uint32_t>(site);
    });
    const auto before = [&](std::uint32_t a, std::uint32_t b) {
        const double ha = sites.RandomField(a), hb = sites.RandomField(b);
        return ha < hb || (ha == hb && a < b);
    };
    // The buckets are sorted in turn; the random fields a few buckets ahead are asked for
    // while one is sorted, since their sites lie anywhere in the lattice.
    const auto bucketEnd = [&](std::size_t b) {
        return b + 1 < buckets ? edge[b + 2] : sites.Sites();
    };
    constexpr std::size_t ahead = 4;
    for (std::size_t b = 0; b < buckets; ++b) {
        if (b + ahead < buckets) {
            for (std::size_t k = edge[b + ahead + 1]; k < bucketEnd(b + ahead); ++k) {
                sites.PrefetchField(order[k]);
            }
        }
        std::sort(order + edge[b + 1], order + bucketEnd(b), before);
    }
}
