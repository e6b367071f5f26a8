// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "avalanches.h"
#include "commandport.h"
#include "domains.h"
#include "loopplotgeometry.h"
#include "looptrace.h"
#include "numericmaps.h"
#include "protocolcurves.h"
#include "researchfigures.h"
#include "runparameters.h"
#include "wholemaps.h"

// What one realization leaves for the output files.
enum class TFigure {
    ExchangeBiasShift,
    Coercivity,
    VerticalShift,
    OpenEnd,
    UpFractionAtHmin,
    DownFractionAtHmax,
    SurfaceRatio,
};
inline constexpr int FigureCount = 7;

// A loop point: field and magnetization (figures/looppoint.h).
using TLoopSample = TLoopPoint;

struct TRealizationResult {
    // The value last written into each figure's read-out box, rounded to double;
    // nothing when the run never wrote it.
    std::array<std::optional<double>, FigureCount> Figures;
    // The loop points in plotting order, per branch, kept compactly: the adiabatic
    // dynamics leave a point at every avalanche.
    TLoopTrace Down;
    TLoopTrace Up;
    // The research figures (figures/researchfigures.h): the loop's, from the points
    // above, and the domains of the spin maps at both branch ends.
    TResearchValues Research;
    // Whole-lattice maps, when they were asked for, with the spin snapshots of
    // --snapshots. (The numbers behind the exchange and random-field maps are made
    // again when the files are written: LatticeNumbers in realization.h.)
    TWholeMaps Maps;
    // The research dynamics: loops 2, 3, ... (figures and points only), and the
    // avalanches of the adiabatic one (each of them only when asked for).
    std::vector<TRealizationResult> LaterLoops;
    std::vector<TAvalanche> Avalanches;
    TAvalancheTally AvalancheTally;
    std::vector<TSpinSnapshot> Snapshots;
    // The field protocols' curves (reversal curves, minor loops, a field sequence), when
    // the study asks for them.
    TProtocolCurves Protocols;
};

// Thrown from a port call when the user asked the runner to stop (Ctrl+C).
struct TStopRequested {};

// The window port of the headless runner: the boxes hold the study's texts, and of
// everything the commands show it keeps what the files need. It still forms the plot's
// scale and progress as the window does, so their errors stop a run at the same point.
class THeadlessPort : public TCommandPort {
public:
    THeadlessPort(const TRunParameters& parameters, bool keepMaps,
                  const std::atomic<bool>* stopRequested);

    // The result of a completed run, its research figures formed.
    TRealizationResult TakeResult();

    // With maps kept: the spins to copy at the steps that --snapshots asks for (the
    // lattice's spin map, which the commands keep up to date after every field step).
    void WatchSpins(const TSiteMap* spins, std::vector<TSnapshotRequest> requests);
    // The same with the spins read by `spins` (n x n entries, row-major). Under the
    // adiabatic dynamics (`afterAvalanches`) a request takes the spins after the last
    // avalanche at or before its field instead of those of the nearest field step.
    using TSpinReader = std::function<std::vector<std::int8_t>(int n)>;
    void WatchSpins(TSpinReader spins, std::vector<TSnapshotRequest> requests,
                    bool afterAvalanches);

    long double ReadReal(TParameter parameter) override;
    std::int32_t ReadInteger(TParameter parameter) override;
    std::string ParameterText(TParameter parameter) override;
    void WriteResult(TReadout readout, long double value) override;
    void ClearPanel(TPanel shape) override;
    void PaintCell(TMapPanel, int, int, TCellColour) override {}
    void MapCell(TMapPanel panel, int i, int j, int n, TCellColour colour) override;
    void BranchEnded(TSweepBranch branch, const TSiteMap& spins, int n) override;
    void BranchEndedSpins(TSweepBranch branch, int n,
                          const std::function<double(int, int)>& spinAt) override;
    void DrawLoopFrame() override;
    void PlotLoopPoint(double h, double m) override;
    void SetProgressRange(int, int) override {}
    void SetSweepProgress(TSweepBranch branch, double h) override;
    void FieldLeaves(TSweepBranch branch, std::optional<double> next) override;

private:
    void Take(std::size_t request, long long step, double h);

    const TRunParameters& Parameters;
    std::array<std::u32string, ParameterCount> Texts;
    // Each text's value as a real, when it converts. The texts never change, and the
    // random-field command reads its box at every site: converting once is enough.
    std::array<std::optional<long double>, ParameterCount> Reals;
    bool KeepMaps;
    const std::atomic<bool>* StopRequested;
    bool Ascending = false;
    std::optional<TLoopPlotScale> Scale;
    bool ProgressNeverFails = false;
    TRealizationResult Result;
    std::optional<TDomainFigures> DomainsHmin;
    std::optional<TDomainFigures> DomainsHmax;
    // --snapshots: the requests, and for each the branch step that takes it.
    TSpinReader Spins;
    bool AfterAvalanches = false;
    std::vector<TSnapshotRequest> Requests;
    std::vector<long long> RequestSteps;
    std::vector<std::optional<TSpinSnapshot>> Taken;
    int LatticeSize = 0;
};
