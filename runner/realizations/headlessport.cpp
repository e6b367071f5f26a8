// SPDX-License-Identifier: MIT
#include "headlessport.h"

#include "sweptsteps.h"

#include <cmath>

#include "branchfields.h"
#include "checkedarith.h"
#include "textconversion.h"

namespace {

std::optional<TFigure> FigureOf(TReadout readout) {
    switch (readout) {
        case TReadout::ExchangeBiasShift:
            return TFigure::ExchangeBiasShift;
        case TReadout::Coercivity:
            return TFigure::Coercivity;
        case TReadout::VerticalShift:
            return TFigure::VerticalShift;
        case TReadout::OpenEnd:
            return TFigure::OpenEnd;
        case TReadout::UpFractionAtHmin:
            return TFigure::UpFractionAtHmin;
        case TReadout::DownFractionAtHmax:
            return TFigure::DownFractionAtHmax;
        case TReadout::SurfaceRatio:
            return TFigure::SurfaceRatio;
        default:
            return std::nullopt;  // magnetization and field of the latest step
    }
}

}  // namespace

THeadlessPort::THeadlessPort(const TRunParameters& parameters, bool keepMaps,
                             const std::atomic<bool>* stopRequested)
    : Parameters(parameters), KeepMaps(keepMaps), StopRequested(stopRequested) {
    for (int k = 0; k < ParameterCount; ++k) {
        Texts[k] = ToUtf32(parameters.Texts[k]);
        Reals[k] = parameters.Exact[k] ? parameters.Exact[k] : TextToReal(Texts[k], U'.');
    }
}

long double THeadlessPort::ReadReal(TParameter parameter) {
    const int k = ParameterIndex(parameter);
    if (Reals[k]) {
        return *Reals[k];
    }
    return ReadRealText(Texts[k], U'.');  // throws the conversion message
}

std::int32_t THeadlessPort::ReadInteger(TParameter parameter) {
    return ReadIntegerText(Texts[ParameterIndex(parameter)]);
}

std::string THeadlessPort::ParameterText(TParameter parameter) {
    return Parameters.Text(parameter);
}

void THeadlessPort::WriteResult(TReadout readout, long double value) {
    if (const std::optional<TFigure> figure = FigureOf(readout)) {
        Result.Figures[static_cast<int>(*figure)] = static_cast<double>(value);
    }
}

void THeadlessPort::ClearPanel(TPanel shape) {
    if (KeepMaps) {
        Result.Maps.Clear(shape);
    }
}

void THeadlessPort::MapCell(TMapPanel panel, int i, int j, int n, TCellColour colour) {
    if (KeepMaps) {
        Result.Maps.Colour(panel, i, j, n, colour);
    }
}

void THeadlessPort::BranchEnded(TSweepBranch branch, const TSiteMap& spins, int n) {
    if (KeepMaps) {
        Result.Maps.TakeSpins(branch, spins, n);
    }
    const bool descending = branch == TSweepBranch::Descending;
    if (n > 0) {  // a lattice without a map of spins reports them in BranchEndedSpins
        (descending ? DomainsHmin : DomainsHmax) = BranchEndDomains(descending, spins, n);
    }
    Ascending = descending;
}

void THeadlessPort::BranchEndedSpins(TSweepBranch branch, int n,
                                     const std::function<double(int, int)>& spinAt) {
    const bool descending = branch == TSweepBranch::Descending;
    (descending ? DomainsHmin : DomainsHmax) = BranchEndDomains(descending, spinAt, n);
}

void THeadlessPort::WatchSpins(const TSiteMap* spins, std::vector<TSnapshotRequest> requests) {
    WatchSpins([spins](int n) { return SpinEntries(*spins, n); }, std::move(requests), false);
}

void THeadlessPort::WatchSpins(TSpinReader spins, std::vector<TSnapshotRequest> requests,
                               bool afterAvalanches) {
    Spins = std::move(spins);
    Requests = std::move(requests);
    AfterAvalanches = afterAvalanches;
}

void THeadlessPort::Take(std::size_t request, long long step, double h) {
    Taken[request] =
        TSpinSnapshot{Requests[request].Name(), step, h, LatticeSize, Spins(LatticeSize)};
}

// The spins stand as after the branch's latest point: a request whose field lies between
// that point and the next avalanche (or the branch's end) takes them.
void THeadlessPort::FieldLeaves(TSweepBranch branch, std::optional<double> next) {
    if (!Spins || !AfterAvalanches) {
        return;
    }
    const bool ascending = branch == TSweepBranch::Ascending;
    const TLoopTrace& points = ascending ? Result.Up : Result.Down;
    for (std::size_t k = 0; k < Requests.size(); ++k) {
        const TSnapshotRequest& request = Requests[k];
        const bool before = !next || (ascending ? request.Field < static_cast<long double>(*next)
                                                : request.Field > static_cast<long double>(*next));
        if (Taken[k] || points.empty() || request.Branch != branch || !before) {
            continue;
        }
        Take(k, static_cast<long long>(points.size()) - 1, points.back().Field);
    }
}

void THeadlessPort::DrawLoopFrame() {
    Scale = TLoopPlotScale::Compute(ReadReal(TParameter::InitialField),
                                    ReadReal(TParameter::MinimumField));
    ProgressNeverFails = SweepProgressNeverFails(Scale->H0, Scale->Hmin);
    // The command has read the lattice size before its frame; the points' magnetizations
    // are spin sums over its n x n sites.
    const std::int64_t n = ReadInteger(TParameter::LatticeSize);
    Result.Down = TLoopTrace(n * n);
    Result.Up = TLoopTrace(n * n);
    if (!Spins || Requests.empty()) {
        return;
    }
    LatticeSize = ReadInteger(TParameter::LatticeSize);
    Taken.assign(Requests.size(), std::nullopt);
    if (AfterAvalanches) {
        return;
    }
    // The fields both branches will sweep, formed as the command forms them (it has just
    // read the same boxes without an error), to find the step nearest each request.
    TSweepInputs in;
    in.H0 = ReadReal(TParameter::InitialField);
    in.Hmin = ReadReal(TParameter::MinimumField);
    in.N = ReadInteger(TParameter::LatticeSize);
    in.StepCount = ReadInteger(TParameter::FieldSteps);
    in.FieldStep = StoreDouble(CheckedDivide(std::fabs(in.H0) + std::fabs(in.Hmin),
                                             static_cast<long double>(in.StepCount) * 0.5L));
    LatticeSize = in.N;
    const TBranchFields fields = ComputeBranchFields(in);
    RequestSteps.clear();
    Taken.assign(Requests.size(), std::nullopt);
    for (const TSnapshotRequest& request : Requests) {
        const std::vector<double>& branch = fields.Of(request.Branch);
        long long nearest = -1;
        long double distance = 0;
        for (std::size_t k = 0; k < branch.size(); ++k) {
            const long double d = std::fabs(static_cast<long double>(branch[k]) - request.Field);
            if (nearest < 0 || d < distance) {
                nearest = static_cast<long long>(k);
                distance = d;
            }
        }
        RequestSteps.push_back(nearest);
    }
}

void THeadlessPort::PlotLoopPoint(double h, double m) {
    TLoopTrace& branch = Ascending ? Result.Up : Result.Down;
    const auto step = static_cast<long long>(branch.size());
    branch.push_back({h, m});
    for (std::size_t k = 0; k < RequestSteps.size(); ++k) {
        const bool ascending = Requests[k].Branch == TSweepBranch::Ascending;
        if (RequestSteps[k] == step && ascending == Ascending) {
            Take(k, step, h);
        }
    }
}

TRealizationResult THeadlessPort::TakeResult() {
    // Both branches of a run that returned ran to their limits.
    Result.Research =
        ResearchValues(ComputeLoopFigures(Result.Down, Result.Up, true), DomainsHmin, DomainsHmax);
    // The snapshots in the order they were asked for.
    for (std::optional<TSpinSnapshot>& snapshot : Taken) {
        if (snapshot) {
            Result.Snapshots.push_back(std::move(*snapshot));
        }
    }
    return std::move(Result);
}

void THeadlessPort::SetSweepProgress(TSweepBranch branch, double h) {
    // No bar is drawn here, but a position the window's bar fails on fails the run alike.
    // The adiabatic dynamics move the field millions of times: the position is formed only
    // where it can fail.
    if (!ProgressNeverFails || !std::isfinite(h)) {
        SweepProgressValue(Scale->H0, Scale->Hmin, branch, h);
    }
    SweptFieldSteps().fetch_add(1, std::memory_order_relaxed);
    if (StopRequested != nullptr && StopRequested->load(std::memory_order_relaxed)) {
        throw TStopRequested{};
    }
}
