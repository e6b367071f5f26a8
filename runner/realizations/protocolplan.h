// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <vector>

#include "protocoloptions.h"
#include "runparameters.h"

// Where one point's protocols lie on its field grid: the fields D[0] = H0, D[1], ... at
// which the relaxed loop's descending branch sweeps, falling by the field step as the
// "Run" command's recurrence forms them (branchfields.h). Every reversal curve and minor
// loop moves through these fields, so all curves share one grid. A requested field is
// taken to the grid field nearest it (the higher one on a tie) and must lie within
// [H_min, H0]; the files give the fields as placed.
struct TProtocolPlan {
    double InitialField = 0;                 // H0 as stored
    std::vector<double> Descending;          // D[0], D[1], ...
    std::vector<std::size_t> ReversalSteps;  // --forc: the steps of the reversal fields
    std::size_t MinorLow = 0;                // --minor: the steps of HA and HB
    std::size_t MinorHigh = 0;
};

// The step whose field lies nearest `field` (the earlier one on a tie).
std::size_t NearestStep(const std::vector<double>& descending, long double field);

// The plan of a point whose parameters convert (ConvertAndCheck). --forc: the ends are
// placed on the grid and the COUNT reversal fields are every d-th field from one to the
// other, so d = (steps between the ends) / (COUNT - 1) must be a whole number (COUNT 1
// takes the two ends to one field). --minor: HA must be placed at least a step below HB.
// Throws TInputError, one line naming --forc or --minor, where the request does not fit.
// A point whose "Run" would fail before its first step gets an empty plan: its
// realizations fail with the command's own message.
TProtocolPlan PlanProtocols(const TRunParameters& parameters, const TProtocolOptions& options);
