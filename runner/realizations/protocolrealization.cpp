// SPDX-License-Identifier: MIT
#include "protocolrealization.h"

#include "checkedarith.h"
#include "headlessport.h"
#include "minorloops.h"
#include "protocolplan.h"
#include "reversalcurves.h"
#include "sequencerun.h"
#include "sortedprotocoldynamics.h"
#include "stabledynamics.h"

namespace {

// The curves on the dynamics `make(initialField)` gives.
template <typename MakeDynamics>
TProtocolCurves RunCurves(MakeDynamics&& make, const TRunParameters& parameters,
                          const TProtocolOptions& options, const std::atomic<bool>* stopRequested) {
    // The plan comes first, since the dynamics is built from its initial field. One dynamics
    // object then serves all the protocols in turn.
    TProtocolPlan plan;
    try {
        plan = PlanProtocols(parameters, options);
    } catch (const TInputError& refused) {
        // Callers expect a CommandError or TStopRequested from a realization, so a refused plan is
        // passed on as the former.
        throw CommandError(refused.Message);
    }
    // Handed to each protocol runner, which is left by the exception once a stop is asked for. A
    // null pointer means that the run cannot be stopped this way.
    const auto poll = [stopRequested] {
        if (stopRequested != nullptr && stopRequested->load()) {
            throw TStopRequested{};
        }
    };
    auto lattice = make(plan.InitialField);
    TProtocolCurves curves;
    // An empty plan has no steps to turn at, so the curves stay at their defaults.
    if (options.Forc && !plan.ReversalSteps.empty()) {
        curves.Forc = RunReversalCurves(lattice, plan.Descending, plan.ReversalSteps, poll);
    }
    // The test is on the grid, because MinorLow and MinorHigh are 0 in an empty plan and 0 is also
    // a valid step.
    if (options.Minor && !plan.Descending.empty()) {
        curves.Minor = RunMinorLoops(lattice, plan.Descending, plan.MinorLow, plan.MinorHigh,
                                     options.Minor->Count, poll);
    }
    // A sequence brings its own fields and needs only H0, so it does not depend on the grid.
    if (!options.Sequence.empty()) {
        curves.Sequence = RunFieldSequence(lattice, plan.InitialField, options.Sequence, poll);
    }
    return curves;
}

}  // namespace

TProtocolCurves RunProtocolCurves(TLatticeState& state, const TRunParameters& parameters,
                                  const TDynamicsOptions& dynamics, const TProtocolOptions& options,
                                  const std::atomic<bool>* stopRequested) {
    return RunCurves(
        [&](double initialField) {
            // Returned as a temporary, which builds the dynamics directly in RunCurves without a
            // copy or move. The captured references hold because RunCurves calls this before it
            // returns.
            return TStableDynamics(state, parameters.Size, dynamics, initialField);
        },
        parameters, options, stopRequested);
}

TProtocolCurves RunProtocolCurves(TSortedDynamicsRun& run, const TRunParameters& parameters,
                                  const TDynamicsOptions& dynamics, const TProtocolOptions& options,
                                  const std::atomic<bool>* stopRequested) {
    return RunCurves(
        [&](double initialField) {
            // Only the dynamics type and its lattice differ from the overload above; planning,
            // order and stopping are shared through RunCurves.
            return TSortedProtocolDynamics(run.ListLattice(), dynamics, initialField);
        },
        parameters, options, stopRequested);
}
