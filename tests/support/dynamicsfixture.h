// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "dynamicsrun.h"
#include "fieldlattice.h"
#include "recordingwindow.h"

// A lattice prepared by the two commands, as a realization prepares it.
struct TDisorder {
    int N = 8;
    // These are texts because they go into the window's boxes, where the commands read and convert
    // them.
    std::string Dilution = "0.1";
    std::string Enhancement = "5";
    std::string Sd = "1.5";
    unsigned Seed = 1;
};

inline std::unique_ptr<TLatticeState> PreparedLattice(const TDisorder& d) {
    auto state = std::make_unique<TLatticeState>(CapacityForLattice(d.N + 1));
    TRecordingWindow window;
    window.SetText(TParameter::LatticeSize, std::to_string(d.N));
    window.SetText(TParameter::DilutionLevel, d.Dilution);
    window.SetText(TParameter::EnhancementConstant, d.Enhancement);
    window.SetText(TParameter::StandardDeviation, d.Sd);
    TUniformGenerator generator;
    // Both commands share one generator and only this one is handed the seed, so it has to come
    // first.
    RunLeeCommand(*state, window, generator, d.Seed);
    RunQrfCommand(*state, window, generator);
    return state;
}

// Returns a copy in site order, which stays as it was when the lattice moves on.
inline std::vector<double> Spins(const TFieldLattice& lattice) {
    std::vector<double> spins;
    for (int k = 0; k < lattice.Sites(); ++k) {
        spins.push_back(lattice.Spin(k));
    }
    return spins;
}

// A window whose boxes hold a loop's limits, which notes where the descending branch ends.
struct TLoopWindow : TRecordingWindow {
    TLoopWindow(int n, const std::string& h0, const std::string& hmin, const std::string& steps) {
        SetText(TParameter::LatticeSize, std::to_string(n));
        SetText(TParameter::InitialField, h0);
        SetText(TParameter::MinimumField, hmin);
        SetText(TParameter::FieldSteps, steps);
    }
    // The number of points so far is the index of the first ascending one, so the end of the other
    // branch must not move it.
    void BranchEnded(TSweepBranch branch, const TSiteMap&, int) override {
        if (branch == TSweepBranch::Descending) {
            DescendingPoints = Points.size();
        }
    }
    // With 5 points down and 4 up, middle is 5 past the start and splits them 5 and 4. Until the
    // descending branch has ended, every point counts as ascending. Nothing here clears Points, so
    // a window serves one loop.
    std::vector<TLoopPoint> Branch(TSweepBranch branch) const {
        const auto middle = Points.begin() + static_cast<long>(DescendingPoints);
        return branch == TSweepBranch::Descending ? std::vector<TLoopPoint>(Points.begin(), middle)
                                                  : std::vector<TLoopPoint>(middle, Points.end());
    }
    std::size_t DescendingPoints = 0;
};
