// SPDX-License-Identifier: MIT
#include "protocolrealization.h"

#include "checkedarith.h"
#include "headlessport.h"
#include "minorloops.h"
#include "protocolplan.h"
#include "reversalcurves.h"
#include "sequencerun.h"
#include "stabledynamics.h"

TProtocolCurves RunProtocolCurves(TLatticeState& state, const TRunParameters& parameters,
                                  const TDynamicsOptions& dynamics, const TProtocolOptions& options,
                                  const std::atomic<bool>* stopRequested) {
    TProtocolPlan plan;
    try {
        plan = PlanProtocols(parameters, options);
    } catch (const TInputError& refused) {
        throw CommandError(refused.Message);
    }
    const auto poll = [stopRequested] {
        if (stopRequested != nullptr && stopRequested->load()) {
            throw TStopRequested{};
        }
    };
    TStableDynamics lattice(state, parameters.Size, dynamics, plan.InitialField);
    TProtocolCurves curves;
    if (options.Forc && !plan.ReversalSteps.empty()) {
        curves.Forc = RunReversalCurves(lattice, plan.Descending, plan.ReversalSteps, poll);
    }
    if (options.Minor && !plan.Descending.empty()) {
        curves.Minor = RunMinorLoops(lattice, plan.Descending, plan.MinorLow, plan.MinorHigh,
                                     options.Minor->Count, poll);
    }
    if (!options.Sequence.empty()) {
        curves.Sequence = RunFieldSequence(lattice, plan.InitialField, options.Sequence, poll);
    }
    return curves;
}
