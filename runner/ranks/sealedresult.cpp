// SPDX-License-Identifier: MIT
#include "sealedresult.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "studydigest.h"

namespace {

// Puts a header of seed and input digest in front of a result's bytes, and checks and removes it
// on arrival. SealResult fills the header from the sending rank's job, while OpenSealedResult
// derives the expected values again from the receiver's job, so a mismatch shows that the two jobs
// differ. Both functions copy the fields in the host's byte order, seed first, and have to change
// together.
struct TSeal {
    std::uint32_t Seed = 0;
    std::uint64_t Digest = 0;
};

// The sum of the field sizes, 4 + 8 = 12 bytes, and not sizeof(TSeal), which may count padding
// between the two fields.
constexpr std::size_t SealSize = sizeof(std::uint32_t) + sizeof(std::uint64_t);

}  // namespace

std::string SealResult(const TScanJob& job, long long unit, const std::string& encoded) {
    const TSeal seal{job.UnitSeed(unit), UnitDigest(job, unit)};
    std::string bytes(SealSize, '\0');
    std::memcpy(bytes.data(), &seal.Seed, sizeof seal.Seed);
    std::memcpy(bytes.data() + sizeof seal.Seed, &seal.Digest, sizeof seal.Digest);
    return bytes + encoded;
}

std::string OpenSealedResult(const TScanJob& job, long long unit, const std::string& sealed,
                             int rank) {
    const std::string from = "rank " + std::to_string(rank) + " sent ";
    const std::string refused = "; the ranks do not run the same study, and it was not journaled.";
    // The range is checked first because the seed and digest below are asked of the job by this
    // unit's index.
    if (unit < 0 || unit >= job.UnitCount()) {
        throw std::runtime_error(from + "a result of unit " + std::to_string(unit) +
                                 ", which the study does not have" + refused);
    }
    // Exactly 12 bytes pass: that is a seal around an empty result, which opens to an empty
    // string.
    if (sealed.size() < SealSize) {
        throw std::runtime_error(from + "an unsealed result of unit " + std::to_string(unit) +
                                 refused);
    }
    TSeal seal;
    std::memcpy(&seal.Seed, sealed.data(), sizeof seal.Seed);
    std::memcpy(&seal.Digest, sealed.data() + sizeof seal.Seed, sizeof seal.Digest);
    const std::string name = "the result of unit " + std::to_string(unit);
    if (seal.Seed != job.UnitSeed(unit)) {
        throw std::runtime_error(from + name + " computed from seed " + std::to_string(seal.Seed) +
                                 ", not " + std::to_string(job.UnitSeed(unit)) + refused);
    }
    if (seal.Digest != UnitDigest(job, unit)) {
        throw std::runtime_error(from + name + " computed from other parameters" + refused);
    }
    return sealed.substr(SealSize);
}
