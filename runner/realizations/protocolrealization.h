// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>

#include "dynamicsoptions.h"
#include "latticestate.h"
#include "protocolcurves.h"
#include "protocoloptions.h"
#include "runparameters.h"
#include "sorteddynamicsrun.h"

// The field protocols of one realization under the relaxed or adiabatic dynamics, on the
// lattice the two preparing commands left in `state` (its spins as the loops left them):
// reversal curves, minor loops and the field sequence, in this order, each starting afresh
// as the loops start. Throws CommandError (a relaxation that does not end, or a request
// that does not fit the point, which the runner refuses before any run) or TStopRequested.
TProtocolCurves RunProtocolCurves(TLatticeState& state, const TRunParameters& parameters,
                                  const TDynamicsOptions& dynamics, const TProtocolOptions& options,
                                  const std::atomic<bool>* stopRequested);

// The same on the sorted-list lattice the loops of `run` ran on (its spins as they left
// them).
TProtocolCurves RunProtocolCurves(TSortedDynamicsRun& run, const TRunParameters& parameters,
                                  const TDynamicsOptions& dynamics, const TProtocolOptions& options,
                                  const std::atomic<bool>* stopRequested);
