// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "dynamicsoptions.h"
#include "headlessport.h"
#include "numericmaps.h"
#include "protocoloptions.h"
#include "runparameters.h"

// One realization under the relaxed or adiabatic dynamics: the lattice is prepared by
// "Run LEE Constants" (seeded with `seed`) and "Run QRF Fields" as in the window's
// realization, then swept by the chosen dynamics for the chosen number of loops. The
// first loop's figures, points and maps are the result's own; later loops follow in
// LaterLoops; --snapshots take the first loop's spins (relaxed: after the field step nearest
// each field; adiabatic: after the last avalanche at or before it). The field protocols asked for
// run after the loops, each from the start the loops have (protocolrealization.h).
//
// Periodic edges: an N x N torus takes the draws of the window's (N + 1) x (N + 1)
// lattice, whose generated block is exactly N x N sites in sweep order; its copied row
// and column are dropped. So every torus site has its own draws, and copied edges keep
// the window's draws untouched.
//
// Where it can run exactly (exchange constants >= 0, a compact lattice whose arithmetic
// cannot overflow) the sorted-list dynamics on the compact lattice run the loops and the
// field protocols, about 13 bytes a site; elsewhere the reference dynamics on the window's
// lattice.
TRealizationResult RunDynamicsRealization(const TRunParameters& parameters, std::uint32_t seed,
                                          bool keepMaps, const std::atomic<bool>* stopRequested,
                                          const TDynamicsOptions& options,
                                          const TProtocolOptions& protocols = {},
                                          const std::vector<TSnapshotRequest>& snapshots = {});

// The two engines by themselves, for the comparison of the two. The sorted-list one only
// where SortedDynamicsFit; it gives nothing when the lattice's exchange fields have too
// many distinct values.
bool SortedDynamicsFit(const TRunParameters& parameters, const TDynamicsOptions& options);
std::optional<TRealizationResult> RunSortedDynamicsRealization(
    const TRunParameters& parameters, std::uint32_t seed, bool keepMaps,
    const std::atomic<bool>* stopRequested, const TDynamicsOptions& options,
    const TProtocolOptions& protocols = {}, const std::vector<TSnapshotRequest>& snapshots = {});
TRealizationResult RunReferenceDynamicsRealization(
    const TRunParameters& parameters, std::uint32_t seed, bool keepMaps,
    const std::atomic<bool>* stopRequested, const TDynamicsOptions& options,
    const TProtocolOptions& protocols = {}, const std::vector<TSnapshotRequest>& snapshots = {});

// Refuses, before any realization runs, a lattice the dynamics cannot take: a torus needs
// at least 3 x 3 sites (so that a site's four neighbours are four other sites), and its
// (N + 1) x (N + 1) preparation must fit the runner's largest lattice; relaxation needs
// exchange constants >= 0 (a negative one can keep a pair of spins reversing for ever).
// Throws TInputError.
void CheckDynamicsFit(const TRunParameters& parameters, const TDynamicsOptions& options);
