// SPDX-License-Identifier: MIT
#include "randomfieldorder.h"

#include <algorithm>
#include <cmath>

std::vector<std::uint32_t> RandomFieldOrder(const TEnvironmentSites& sites,
                                            std::array<std::size_t, 4>& kindStart) {
    double low = 0.0, high = 0.0;
    bool first = true;
    sites.ForEachSite([&](std::size_t site) {
        const double h = sites.RandomField(site);
        low = first || h < low ? h : low;
        high = first || h > high ? h : high;
        first = false;
    });
    const std::size_t fieldBuckets = std::max<std::size_t>(1, sites.Sites() / 8);
    const std::size_t buckets = TEnvironmentSites::Kinds * fieldBuckets;
    // (h - low) x scale rounds monotonely, so a larger field never lands in an earlier bucket.
    // Fields too close together for the scale make one bucket.
    double scale = high > low ? static_cast<double>(fieldBuckets) / (high - low) : 0.0;
    scale = std::isfinite(scale) ? scale : 0.0;
    const auto bucketOf = [&](std::size_t site) {
        const double position = (sites.RandomField(site) - low) * scale;
        const std::size_t bucket = position < static_cast<double>(fieldBuckets)
                                       ? static_cast<std::size_t>(position)
                                       : fieldBuckets - 1;
        return static_cast<std::size_t>(sites.KindOf(site)) * fieldBuckets + bucket;
    };
    std::vector<std::uint32_t> start(buckets + 1, 0);
    sites.ForEachSite([&](std::size_t site) { ++start[bucketOf(site) + 1]; });
    for (std::size_t b = 0; b < buckets; ++b) {
        start[b + 1] += start[b];
    }
    for (std::size_t kind = 0; kind <= TEnvironmentSites::Kinds; ++kind) {
        kindStart[kind] = start[kind * fieldBuckets];
    }
    std::vector<std::uint32_t> order(sites.Sites());
    {
        std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
        sites.ForEachSite([&](std::size_t site) {
            order[next[bucketOf(site)]++] = static_cast<std::uint32_t>(site);
        });
    }
    const auto before = [&](std::uint32_t a, std::uint32_t b) {
        const double ha = sites.RandomField(a), hb = sites.RandomField(b);
        return ha < hb || (ha == hb && a < b);
    };
    for (std::size_t b = 0; b < buckets; ++b) {
        std::sort(order.begin() + start[b], order.begin() + start[b + 1], before);
    }
    return order;
}
