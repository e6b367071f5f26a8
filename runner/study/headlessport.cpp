// SPDX-License-Identifier: MIT
#include "headlessport.h"

#include "sweptsteps.h"

#include "textconversion.h"

namespace {

// Chooses which readouts are kept as figures of the result; WriteResult drops a value whose box
// has none.
std::optional<TFigure> FigureOf(TReadoutBox box) {
    switch (box) {
        case TReadoutBox::MaskEdit3:
            return TFigure::ExchangeBiasShift;
        case TReadoutBox::MaskEdit4:
            return TFigure::Coercivity;
        case TReadoutBox::MaskEdit5:
            return TFigure::VerticalShift;
        case TReadoutBox::MaskEdit6:
            return TFigure::OpenEnd;
        case TReadoutBox::MaskEdit7:
            return TFigure::UpFractionAtHmin;
        case TReadoutBox::MaskEdit8:
            return TFigure::DownFractionAtHmax;
        case TReadoutBox::MaskEdit10:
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
        // An exact value takes precedence over the text. A text that does not convert leaves the
        // entry empty and raises nothing yet, because a command may never read that box.
        Reals[k] = parameters.Exact[k] ? parameters.Exact[k] : TextToReal(Texts[k], U'.');
    }
}

long double THeadlessPort::ReadReal(TEditBox box) {
    const int k = ParameterIndex(box);
    if (Reals[k]) {
        return *Reals[k];
    }
    // Reached only when the constructor found no value: converting again raises the error at the
    // moment a command reads the box.
    return ReadRealText(Texts[k], U'.');  // throws the conversion message
}

std::int32_t THeadlessPort::ReadInteger(TEditBox box) {
    return ReadIntegerText(Texts[ParameterIndex(box)]);
}

std::string THeadlessPort::BoxText(TEditBox box) {
    return Parameters.Text(box);
}

void THeadlessPort::WriteResult(TReadoutBox box, long double value) {
    if (const std::optional<TFigure> figure = FigureOf(box)) {
        // The commands compute in long double; the result keeps the figure as a double.
        Result.Figures[static_cast<int>(*figure)] = static_cast<double>(value);
    }
}

void THeadlessPort::ClearPanel(TPanelShape shape) {
    // Without KeepMaps the map calls do nothing, so a realization whose maps are not wanted spends
    // no time or memory on them here.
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
    // The end of one branch sets where the next points go: after the descending branch
    // PlotLoopPoint fills Up, and after the ascending one Down again.
    Ascending = branch == TSweepBranch::Descending;
}

void THeadlessPort::DrawLoopFrame() {
    // Must run before the first SetSweepProgress, which reads Scale without checking that it is
    // set.
    Scale = TLoopPlotScale::Compute(ReadReal(TEditBox::Edit4), ReadReal(TEditBox::Edit10));
}

void THeadlessPort::PlotLoopPoint(double h, double m) {
    (Ascending ? Result.Up : Result.Down).push_back({h, m});
}

void THeadlessPort::SetSweepProgress(TSweepBranch branch, double h) {
    // The returned position is not used, as there is no bar to move; the call still does the
    // window's arithmetic, with any error that raises.
    SweepProgressValue(Scale->H0, Scale->Hmin, branch, h);
    // A plain tally across threads: no other data depends on its order, so relaxed is enough.
    SweptFieldSteps().fetch_add(1, std::memory_order_relaxed);
    if (StopRequested != nullptr && StopRequested->load(std::memory_order_relaxed)) {
        // The exception unwinds the command in the middle of a sweep, so a stop takes effect at
        // the next field step; the worker in RunStudy catches it.
        throw TStopRequested{};
    }
}
