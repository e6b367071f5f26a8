// SPDX-License-Identifier: MIT
#include "protocolplan.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "branchfields.h"
#include "fullprecision.h"
#include "headlessport.h"
#include "latticestate.h"

namespace {

// Places the fields that --forc and --minor ask for on the descending branch's grid and hands them
// on as step indices. PlanProtocols reads the sweep inputs and forms the grid, then lets
// PlanReversalFields and PlanMinorLoops look up their fields through PlacedStep. Both index
// plan.Descending, so it must be filled before they run. Fields fall as steps rise, so a larger
// step means a lower field.
std::string Text(long double value) {
    return ShortestText(value);
}

// The grid step nearest a field within [H_min, H0], or the refusal naming the option.
std::size_t PlacedStep(const std::vector<double>& descending, const TSweepInputs& in,
                       long double field, const std::string& option, const std::string& name) {
    // The field is checked as requested, before it is moved to the grid: NearestStep would quietly
    // take an outlying field to one of the ends.
    if (field > in.H0 || field < in.Hmin) {
        throw TInputError{option + ": " + name + " " + Text(field) +
                          " lies outside [H_min, H0] = [" + Text(in.Hmin) + ", " + Text(in.H0) +
                          "]."};
    }
    return NearestStep(descending, field);
}

// The number of reversal fields nearest `count` that share `span` grid steps evenly.
long long FittingCount(std::size_t span, int count) {
    // Both ends on one grid field leave room for a single curve.
    if (span == 0) {
        return 1;
    }
    long long best = 2;  // the two ends alone always fit
    const auto most = static_cast<std::size_t>(MaxReversalCurves - 1);
    // The cap keeps the suggestion within MaxReversalCurves. For span 12 and count 6 the fitting
    // counts are 2, 3, 4, 5, 7 and 13; 5 and 7 are equally near, and the strict comparison keeps
    // the earlier 5.
    for (std::size_t intervals = 2; intervals <= std::min(span, most); ++intervals) {
        const long long fitting = static_cast<long long>(intervals) + 1;
        if (span % intervals == 0 && std::llabs(fitting - count) < std::llabs(best - count)) {
            best = fitting;
        }
    }
    return best;
}

void PlanReversalFields(TProtocolPlan& plan, const TSweepInputs& in, const TForcRequest& forc) {
    const std::size_t first = PlacedStep(plan.Descending, in, forc.First, "--forc", "HR_START");
    const std::size_t last = PlacedStep(plan.Descending, in, forc.Last, "--forc", "HR_STOP");
    // The ends may be given in either order. The steps are listed from the smaller one up, so the
    // reversal fields run from the highest down.
    const std::size_t low = std::min(first, last), span = std::max(first, last) - low;
    // Needs a Count of at least 1, as a negative difference would become a huge unsigned number.
    const auto intervals = static_cast<std::size_t>(forc.Count - 1);
    // A Count of 1 makes intervals 0 and is handled first, which keeps the remainder from dividing
    // by zero. With more curves a span of 0 is refused as well, because they would all turn at the
    // same field.
    if (intervals == 0 ? span != 0 : span == 0 || span % intervals != 0) {
        const std::vector<double>& d = plan.Descending;
        throw TInputError{"--forc: the grid fields nearest the ends, " + ShortestText(d[first]) +
                          " and " + ShortestText(d[last]) + ", lie " + std::to_string(span) +
                          " field steps apart, which " + std::to_string(forc.Count) +
                          " reversal fields cannot share evenly: use a COUNT such as " +
                          std::to_string(FittingCount(span, forc.Count)) + ", or other ends."};
    }
    for (std::size_t k = 0; k < static_cast<std::size_t>(forc.Count); ++k) {
        // Ends at steps 10 and 30 with Count 5 give span 20 and 4 intervals, hence steps 10, 15,
        // 20, 25 and 30.
        plan.ReversalSteps.push_back(low + k * (intervals == 0 ? 0 : span / intervals));
    }
}

void PlanMinorLoops(TProtocolPlan& plan, const TSweepInputs& in, const TMinorRequest& minor) {
    plan.MinorLow = PlacedStep(plan.Descending, in, minor.Low, "--minor", "HA");
    plan.MinorHigh = PlacedStep(plan.Descending, in, minor.High, "--minor", "HB");
    // HA below HB means a larger step for HA. Fields closer than the grid can meet on one step and
    // are refused: on the grid 1, 0.5, 0 both HA 0.4 and HB 0.6 go to step 1.
    if (plan.MinorLow <= plan.MinorHigh) {
        throw TInputError{
            "--minor: HA " + Text(minor.Low) + " must lie at least a field step below HB " +
            Text(minor.High) +
            ": the descending branch turns at HA and the loops run up to HB and back."};
    }
}

}  // namespace

// Scans the whole branch and moves on only for a strictly smaller distance: on the fields 1, 0.5,
// 0 the field 0.25 stays at step 1. An empty branch gives 0, which is no valid index, so
// PlanProtocols refuses such a branch before placing anything.
std::size_t NearestStep(const std::vector<double>& descending, long double field) {
    std::size_t nearest = 0;
    for (std::size_t step = 1; step < descending.size(); ++step) {
        if (std::fabs(descending[step] - field) < std::fabs(descending[nearest] - field)) {
            nearest = step;
        }
    }
    return nearest;
}

TProtocolPlan PlanProtocols(const TRunParameters& parameters, const TProtocolOptions& options) {
    TProtocolPlan plan;
    THeadlessPort port(parameters, false, nullptr);
    TSweepInputs in;
    try {
        double applied = 0;
        in = ReadSweepInputs(port, CapacityForLattice(parameters.Size + 1), applied);
    } catch (const CommandError&) {
        // The empty Descending is the sign RunCurves goes by to skip the reversal curves and minor
        // loops.
        return plan;
    }
    const TBranchFields fields = ComputeBranchFields(in);
    // Set before the early return, because a field sequence needs H0 even when no grid is asked
    // for.
    plan.InitialField = fields.InitialField;
    if (!options.Forc && !options.Minor) {
        return plan;
    }
    if (!fields.Complete || fields.Descending.empty()) {
        throw TInputError{std::string(options.Forc ? "--forc" : "--minor") +
                          ": the descending branch's fields cannot be formed for this point (no "
                          "step, more than " +
                          std::to_string(MaxHeldBranchSteps) +
                          ", or fields beyond the double range)."};
    }
    plan.Descending = fields.Descending;
    if (options.Forc) {
        PlanReversalFields(plan, in, *options.Forc);
    }
    if (options.Minor) {
        PlanMinorLoops(plan, in, *options.Minor);
    }
    return plan;
}
