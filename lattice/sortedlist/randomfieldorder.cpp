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
    // The sites of four terms in buckets of about 16 by field; the few sites of three and of
    // two terms in one bucket each.
    const std::size_t fieldBuckets = std::max<std::size_t>(1, sites.Sites() / 16);
    const std::size_t buckets = fieldBuckets + 2;
    // (h - low) x scale rounds monotonely, so a larger field never lands in an earlier bucket.
    // Fields too close together for the scale make one bucket.
    double scale = high > low ? static_cast<double>(fieldBuckets) / (high - low) : 0.0;
    scale = std::isfinite(scale) ? scale : 0.0;
    const auto bucketOf = [&](std::size_t site) {
        const int kind = sites.KindOf(site);
        if (kind > 0) {
            return fieldBuckets + static_cast<std::size_t>(kind) - 1;
        }
        const double position = (sites.RandomField(site) - low) * scale;
        return position < static_cast<double>(fieldBuckets) ? static_cast<std::size_t>(position)
                                                            : fieldBuckets - 1;
    };
    // edge[b + 1] counts bucket b, then marks its end; filling the bucket from its end
    // leaves it marking the bucket's beginning.
    std::vector<std::uint32_t> edge(buckets + 1, 0);
    sites.ForEachSite([&](std::size_t site) { ++edge[bucketOf(site) + 1]; });
    for (std::size_t b = 0; b < buckets; ++b) {
        edge[b + 1] += edge[b];
    }
    kindStart = {0, edge[fieldBuckets], edge[fieldBuckets + 1], edge[buckets]};
    std::vector<std::uint32_t> order(sites.Sites());
    sites.ForEachSite([&](std::size_t site) {
        order[--edge[bucketOf(site) + 1]] = static_cast<std::uint32_t>(site);
    });
    const auto before = [&](std::uint32_t a, std::uint32_t b) {
        const double ha = sites.RandomField(a), hb = sites.RandomField(b);
        return ha < hb || (ha == hb && a < b);
    };
    for (std::size_t b = 0; b < buckets; ++b) {
        const std::size_t end = b + 1 < buckets ? edge[b + 2] : order.size();
        std::sort(order.begin() + edge[b + 1], order.begin() + static_cast<long>(end), before);
    }
    return order;
}
