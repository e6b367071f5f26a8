// SPDX-License-Identifier: MIT
#pragma once

#include <cassert>
#include <cstdint>

#include "branchfields.h"
#include "commandport.h"
#include "thresholdsearch.h"

// What every event-driven sweeper does at a field step, whatever lattice it sweeps: the
// first sweep of a branch visits every site and paints the whole corner; each later step
// visits the sites due and paints the changes. The sweeper (derived from this) supplies
//   void StartBranch(bool first)  before the first sweep of a branch (first: of the run)
//   void FullSweep(double h)      every site visited at the field h
//   void StepSweep(double h)      the sites due at step Step, at the field h
// and holds the TChangePainter Painter and the long SpinSum after each sweep.
template <typename Sweeper>
class TEventSweepFrame {
public:
    TEventSweepFrame(const TBranchFields& fields, double fieldStep)
        : Fields(fields),
          FieldStep(fieldStep),
          Search(TSweepBranch::Descending, fields.Descending, fieldStep) {}

    // The sweeper interface of RunSweepSequence.
    double Sweep(TSweepBranch branch, double h) {
        Sweeper& self = static_cast<Sweeper&>(*this);
        if (!Swept || branch != Branch) {
            const bool first = !Swept;
            Branch = branch;
            Step = 0;
            Search = TThresholdSearch(branch, Fields.Of(branch), FieldStep);
            assert(Search.Steps() > 0 && Search.Field(0) == h);
            self.StartBranch(first);
            self.FullSweep(h);
            Swept = true;
            self.Painter.PaintAll(PanelOf(branch));
        } else {
            ++Step;
            assert(Step < Search.Steps() && Search.Field(Step) == h);
            self.StepSweep(h);
            self.Painter.PaintChanges(PanelOf(branch));
        }
        return static_cast<double>(self.SpinSum);
    }

protected:
    static TMapPanel PanelOf(TSweepBranch branch) {
        return branch == TSweepBranch::Descending ? TMapPanel::HMin : TMapPanel::HMax;
    }

    const TBranchFields& Fields;
    const double FieldStep;
    // Where the run stands: the branch and step of the last sweep, and the thresholds of
    // the branch's fields.
    TSweepBranch Branch = TSweepBranch::Descending;
    std::uint32_t Step = 0;
    bool Swept = false;
    TThresholdSearch Search;
};
