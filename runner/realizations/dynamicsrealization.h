// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>

#include "dynamicsoptions.h"
#include "headlessport.h"
#include "protocoloptions.h"
#include "runparameters.h"

// One realization under the relaxed or adiabatic dynamics: the lattice is prepared by
// "Run LEE Constants" (seeded with `seed`) and "Run QRF Fields" as in the window's
// realization, then swept by the chosen dynamics for the chosen number of loops. The
// first loop's figures, points and maps are the result's own; later loops follow in
// LaterLoops. The field protocols asked for run after the loops, each from the start the
// loops have (protocolrealization.h).
//
// Periodic edges: an N x N torus takes the draws of the window's (N + 1) x (N + 1)
// lattice, whose generated block is exactly N x N sites in sweep order; its copied row
// and column are dropped. So every torus site has its own draws, and copied edges keep
// the window's draws untouched.
TRealizationResult RunDynamicsRealization(const TRunParameters& parameters, std::uint32_t seed,
                                          bool keepMaps, const std::atomic<bool>* stopRequested,
                                          const TDynamicsOptions& options,
                                          const TProtocolOptions& protocols = {});

// Refuses, before any realization runs, a lattice the dynamics cannot take: a torus needs
// at least 3 x 3 sites (so that a site's four neighbours are four other sites), and its
// (N + 1) x (N + 1) preparation must fit the runner's largest lattice; relaxation needs
// exchange constants >= 0 (a negative one can keep a pair of spins reversing for ever).
// Throws TInputError.
void CheckDynamicsFit(const TRunParameters& parameters, const TDynamicsOptions& options);
