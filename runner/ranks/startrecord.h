// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What rank 0 alone decides before the units run, sent to every other rank: the study's
// seed (given, taken from the journal or from rank 0's clock), the digest of the study
// it runs, which each rank compares with its own (studydigest.h), and the units already
// done (from the journal).
struct TStartRecord {
    std::uint32_t Seed = 0;
    std::uint64_t StudyDigest = 0;
    std::vector<bool> Done;  // by unit
};

// The record as bytes: the seed, the digest and the unit count, each as a fixed-width
// number, then one byte per unit.
std::string EncodeStartRecord(const TStartRecord& record);

// Throws std::runtime_error on bytes that are not a whole record.
TStartRecord DecodeStartRecord(const std::string& bytes);
