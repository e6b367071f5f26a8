// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "commandport.h"

// One plotted point of the hysteresis loop: the run it belongs to (counted from 0
// since the plot was last cleared), its branch and its step within the branch
// (counted from 0).
struct TLoopRecordPoint {
    int Run = 0;
    TSweepBranch Branch = TSweepBranch::Descending;
    int Step = 0;
    double Field = 0;
    double Magnetization = 0;
};

// Every point plotted since the plot was last cleared, in plotting order. A run's
// points are descending until its descending branch ends.
class TLoopRecord {
public:
    void Clear();
    // A Run command starts; its first point opens a new run.
    void RunStarted();
    void Add(double field, double magnetization);
    void BranchEnded(TSweepBranch branch);

    const std::vector<TLoopRecordPoint>& Points() const { return Recorded; }

private:
    std::vector<TLoopRecordPoint> Recorded;
    int NextRun = 0;
    bool RunOpen = false;
    TSweepBranch Branch = TSweepBranch::Descending;
    int Step = 0;
};

// The points as CSV with the header "run,branch,step,field,magnetization", branch
// "down" or "up", numbers as their shortest exact text with ".".
std::string LoopCsv(const std::vector<TLoopRecordPoint>& points);
