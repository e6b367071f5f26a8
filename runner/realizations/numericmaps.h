// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commandport.h"
#include "dynamicsoptions.h"
#include "runparameters.h"
#include "sitemap.h"

// The numbers behind a realization's maps, for the maps/*.npy files: row-major over
// i = 1..Size (outer) and j = 1..Size, exactly as the lattice stores them.
struct TNumericMaps {
    int Size = 0;
    std::vector<double> RandomFields;       // "Run QRF Fields"'s stored doubles
    std::vector<double> ExchangeConstants;  // "Run LEE Constants"'s stored doubles
};

// A spin map asked for by --snapshots: the spins after the field step of `Branch` whose
// field lies nearest `Field` (the first such step on a tie).
struct TSnapshotRequest {
    TSweepBranch Branch = TSweepBranch::Descending;
    long double Field = 0;
    std::string Text;  // the field as given, which names the files

    // "down-0", "up--1.2": spins-<name>.png and spins-<name>.npy.
    std::string Name() const {
        return std::string(Branch == TSweepBranch::Descending ? "down" : "up") + "-" + Text;
    }
};

// The spins as they stood after that step: +1, -1 or 0 per site, row-major as above.
struct TSpinSnapshot {
    std::string Name;
    long long Step = 0;  // within its branch, from 0
    double Field = 0;    // the field of that step
    int Size = 0;
    std::vector<std::int8_t> Spins;
    friend bool operator==(const TSpinSnapshot&, const TSpinSnapshot&) = default;
};

// A spin as its map entry: +1, -1, or 0 for anything else (+0 and -0).
inline std::int8_t SpinEntry(double spin) {
    return spin == 1.0 ? std::int8_t{1} : spin == -1.0 ? std::int8_t{-1} : std::int8_t{0};
}

// The n x n block of a site map as row-major entries.
std::vector<double> BlockValues(const TSiteMap& map, int n);
std::vector<std::int8_t> SpinEntries(const TSiteMap& spins, int n);

// Parses --snapshots "down:0,up:-1.2": a comma-separated list of BRANCH:FIELD, BRANCH
// "down" or "up", FIELD a number as the window reads one (with "."). Nothing on a text
// it refuses. Each name may appear once.
std::optional<std::vector<TSnapshotRequest>> ParseSnapshotRequests(const std::string& text);

// Refuses snapshots a study cannot take: of successive loops (which loop's spins would be
// ambiguous), or at a field outside the loop's range from Hmin to H0 (the nearest step
// would be an end of the loop, under another field's name). Throws TInputError.
void CheckSnapshotsFit(const std::vector<TSnapshotRequest>& requests, const TRunParameters& point,
                       const TDynamicsOptions& dynamics);
