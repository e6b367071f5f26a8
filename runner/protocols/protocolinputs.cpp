// SPDX-License-Identifier: MIT
#include "protocolinputs.h"

#include <algorithm>

#include "fieldbound.h"
#include "fieldsequence.h"
#include "protocolplan.h"

// Completes the requested options for a whole set of points, reading the field file before
// planning so that each plan is given the sequence.
TProtocolOptions PrepareProtocols(TProtocolOptions requested,
                                  const std::optional<std::string>& fieldsFile,
                                  const std::vector<TRunParameters>& points) {
    if (fieldsFile) {
        long double bound = 0.0L;
        for (const TRunParameters& point : points) {
            const auto value = [&](TParameter parameter) {
                return point.Values[ParameterIndex(parameter)];
            };
            // One sequence serves all points, so the largest bound, that of the strictest lattice,
            // decides.
            bound = std::max(bound, LocalFieldBound(value(TParameter::EnhancementConstant),
                                                    value(TParameter::StandardDeviation)));
        }
        requested.Sequence = ReadFieldSequence(*fieldsFile, bound);
    }
    // No return value is kept; a throw for one point ends the whole preparation.
    for (const TRunParameters& point : points) {
        PlanProtocols(point, requested);
    }
    return requested;
}
