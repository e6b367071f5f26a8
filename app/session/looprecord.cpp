// SPDX-License-Identifier: MIT
#include "looprecord.h"

#include "fullprecision.h"

// Collects loop points, stamping each with its run, branch and step, and writes them as CSV.
// RunStarted must precede a run's points, because it resets the branch and step, which Clear
// leaves alone.
void TLoopRecord::Clear() {
    Recorded.clear();
    NextRun = 0;
    RunOpen = false;
}

void TLoopRecord::RunStarted() {
    RunOpen = false;
    Branch = TSweepBranch::Descending;
    Step = 0;
}

void TLoopRecord::Add(double field, double magnetization) {
    // The run number is taken at the first point, so a Run that plots nothing uses up no number.
    if (!RunOpen) {
        RunOpen = true;
        ++NextRun;
    }
    Recorded.push_back({NextRun - 1, Branch, Step++, field, magnetization});
}

void TLoopRecord::BranchEnded(TSweepBranch branch) {
    if (branch == TSweepBranch::Descending) {
        Branch = TSweepBranch::Ascending;
        Step = 0;
    }
}

std::string LoopCsv(const std::vector<TLoopRecordPoint>& points) {
    std::string csv = "run,branch,step,field,magnetization\n";
    for (const TLoopRecordPoint& p : points) {
        csv += std::to_string(p.Run);
        csv += p.Branch == TSweepBranch::Descending ? ",down," : ",up,";
        csv += std::to_string(p.Step) + ',' + ShortestText(p.Field) + ',' +
               ShortestText(p.Magnetization) + '\n';
    }
    return csv;
}
