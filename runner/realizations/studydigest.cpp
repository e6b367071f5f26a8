// SPDX-License-Identifier: MIT
#include "studydigest.h"

#include <string>
#include <type_traits>

namespace {

// Hashes the inputs of a job or a unit into one 64-bit number. Each Add continues from the hash so
// far, so the order, width and memory layout of the values all count, and a field added or moved
// changes the digests. StudyDigest and UnitDigest share the helpers for points, dynamics and
// snapshots, so a new input placed in a helper reaches both.
class TDigest {
public:
    TDigest& Add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t k = 0; k < size; ++k) {
            Hash = (Hash ^ bytes[k]) * 1099511628211ull;
        }
        return *this;
    }
    TDigest& Add(const std::string& text) {
        // The length goes first to keep neighbouring texts apart: without it "ab", "c" and "a",
        // "bc" would feed the same bytes.
        Add(static_cast<std::uint64_t>(text.size()));
        return Add(text.data(), text.size());
    }
    template <typename T>
    TDigest& Add(const T& value) {
        // Raw bytes of a class could include padding or pointers, which differ between equal
        // values. A string literal would also land here and fail to compile, hence the explicit
        // std::string at the calls below. A long double would compile, but belongs in AddExtended
        // because of its padding.
        static_assert(std::is_arithmetic_v<T>);
        return Add(&value, sizeof value);
    }
    // The 80 bits of an extended value that carry it (the rest is padding).
    TDigest& AddExtended(long double value) { return Add(&value, 10); }
    std::uint64_t Value() const { return Hash; }

private:
    std::uint64_t Hash = 14695981039346656037ull;
};

void AddPoint(TDigest& digest, const TRunParameters& point) {
    for (int k = 0; k < ParameterCount; ++k) {
        // The flag tells an absent exact value from a true zero, as both add 0.0 next.
        digest.Add(point.Texts[k]).Add(point.Exact[k].has_value());
        digest.AddExtended(point.Exact[k].value_or(0.0L));
    }
}

void AddDynamics(TDigest& digest, const TDynamicsOptions& dynamics) {
    // Enumerations are not arithmetic types, so they are added as int.
    digest.Add(static_cast<int>(dynamics.Dynamics))
        .Add(static_cast<int>(dynamics.Start))
        .Add(static_cast<int>(dynamics.Edges))
        .Add(dynamics.Loops)
        .Add(dynamics.KeepAvalanches);
    // Kept avalanches are journaled with their shapes: a journal from before is another
    // study's.
    if (dynamics.KeepAvalanches) {
        // Added only when avalanches are kept, which leaves the digests of other runs unchanged.
        digest.Add(std::string("avalanche shapes"));
    }
}

void AddSnapshots(TDigest& digest, const std::vector<TSnapshotRequest>& snapshots) {
    // The count marks where the list ends, and the order of the requests matters.
    digest.Add(static_cast<std::uint64_t>(snapshots.size()));
    for (const TSnapshotRequest& snapshot : snapshots) {
        digest.Add(snapshot.Name()).AddExtended(snapshot.Field);
    }
}

}  // namespace

std::uint64_t StudyDigest(const TScanJob& job) {
    TDigest digest;
    digest.Add(std::string(EB_VERSION)).Add(static_cast<std::uint64_t>(job.Points.size()));
    for (const TRunParameters& point : job.Points) {
        AddPoint(digest, point);
    }
    digest.Add(job.IsScan).Add(job.Realizations).Add(job.IndependentPoints);
    digest.Add(job.KeepMapsOfFirst).Add(job.KeepMapsOfEvery);
    AddDynamics(digest, job.Dynamics);
    AddSnapshots(digest, job.Snapshots);
    return digest.Value();
}

std::uint64_t UnitDigest(const TScanJob& job, long long unit) {
    TDigest digest;
    AddPoint(digest, job.Points[job.PointOf(unit)]);
    // The unit number itself is not added: its seed and kept maps stand for it, so units with
    // equal inputs have equal digests.
    digest.Add(job.UnitSeed(unit)).Add(job.KeepsMaps(unit));
    AddDynamics(digest, job.Dynamics);
    AddSnapshots(digest, job.Snapshots);
    return digest.Value();
}
