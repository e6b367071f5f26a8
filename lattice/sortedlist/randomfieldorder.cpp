// SPDX-License-Identifier: MIT
#include "randomfieldorder.h"

#include <algorithm>
#include <cmath>

namespace {

// The sites go first into coarse buckets of about this many, by group and field: few enough
// buckets that the pass that fills them writes to a few thousand places at once, not to
// millions. Each bucket is then sorted with its fields gathered beside its sites.
constexpr std::size_t CoarseBucket = 4096;
// A bucket larger than this (fields too close together to tell apart by the coarse scale)
// is sorted where it lies, its fields read as they are compared.
constexpr std::size_t LargestGathered = 16 * CoarseBucket;
// Within a gathered bucket, fine buckets of about this many.
constexpr std::size_t FineBucket = 8;

struct TFieldSite {
    double Field;
    std::uint32_t Site;
};

bool Before(const TFieldSite& a, const TFieldSite& b) {
    return a.Field < b.Field || (a.Field == b.Field && a.Site < b.Site);
}

// The position of field h among `count` buckets spanning [low, high]: (h - low) x scale
// rounds monotonely, so a larger field never lands in an earlier bucket. Fields too close
// together for the scale make one bucket.
struct TBucketScale {
    double Low = 0.0;
    double Scale = 0.0;
    std::size_t Count = 1;

    TBucketScale(double low, double high, std::size_t count) : Low(low), Count(count) {
        const double s = high > low ? static_cast<double>(count) / (high - low) : 0.0;
        Scale = std::isfinite(s) ? s : 0.0;
    }
    std::size_t Of(double h) const {
        const double position = (h - Low) * Scale;
        return position < static_cast<double>(Count) ? static_cast<std::size_t>(position)
                                                     : Count - 1;
    }
};

// Sorts the gathered pairs of one coarse bucket through `scratch` by fine buckets, each then
// sorted by itself.
void SortGathered(std::vector<TFieldSite>& pairs, std::vector<TFieldSite>& scratch,
                  std::vector<std::uint32_t>& start) {
    double low = pairs.front().Field, high = low;
    for (const TFieldSite& p : pairs) {
        low = p.Field < low ? p.Field : low;
        high = p.Field > high ? p.Field : high;
    }
    const TBucketScale scale(low, high, std::max<std::size_t>(1, pairs.size() / FineBucket));
    start.assign(scale.Count + 1, 0);
    for (const TFieldSite& p : pairs) {
        ++start[scale.Of(p.Field) + 1];
    }
    for (std::size_t b = 0; b < scale.Count; ++b) {
        start[b + 1] += start[b];
    }
    scratch.resize(pairs.size());
    for (const TFieldSite& p : pairs) {
        scratch[start[scale.Of(p.Field)]++] = p;
    }
    // start[b] now marks the end of bucket b.
    std::size_t begin = 0;
    for (std::size_t b = 0; b < scale.Count; ++b) {
        std::sort(scratch.begin() + static_cast<std::ptrdiff_t>(begin),
                  scratch.begin() + static_cast<std::ptrdiff_t>(start[b]), Before);
        begin = start[b];
    }
    pairs.swap(scratch);
}

}  // namespace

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
    std::array<std::size_t, groups + 1> firstBucket{};
    std::vector<TBucketScale> scales;
    for (int g = 0; g < groups; ++g) {
        scales.emplace_back(low, high, std::max<std::size_t>(1, members[g] / CoarseBucket));
        firstBucket[g + 1] = firstBucket[g] + scales.back().Count;
    }
    const std::size_t buckets = firstBucket[groups];
    const auto bucketOf = [&](std::size_t site) {
        const int g = groupOf(site);
        return firstBucket[g] + scales[g].Of(sites.RandomField(site));
    };
    // edge[b + 1] counts bucket b, then marks its end; filling the bucket from its end
    // leaves it marking the bucket's beginning.
    std::vector<std::size_t> edge(buckets + 1, 0);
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
    // Each bucket's fields are gathered beside its sites (read at random, so asked for a
    // little ahead), sorted together, and the sites written back.
    constexpr std::size_t ahead = 32;
    std::vector<TFieldSite> pairs, scratch;
    std::vector<std::uint32_t> start;
    for (std::size_t b = 0; b < buckets; ++b) {
        const std::size_t begin = edge[b + 1];
        const std::size_t end = b + 1 < buckets ? edge[b + 2] : sites.Sites();
        if (end - begin > LargestGathered) {
            std::sort(order + begin, order + end, [&](std::uint32_t a, std::uint32_t c) {
                return Before({sites.RandomField(a), a}, {sites.RandomField(c), c});
            });
            continue;
        }
        if (begin == end) {
            continue;
        }
        pairs.clear();
        for (std::size_t k = begin; k < end; ++k) {
            if (k + ahead < sites.Sites()) {
                sites.PrefetchField(order[k + ahead]);
            }
            pairs.push_back({sites.RandomField(order[k]), order[k]});
        }
        SortGathered(pairs, scratch, start);
        for (std::size_t k = begin; k < end; ++k) {
            order[k] = pairs[k - begin].Site;
        }
    }
}
