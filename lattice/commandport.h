// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>

#include <cstdint>
#include <string>

#include "sitemap.h"

// The parameters the commands read.
enum class TParameter {
    DilutionLevel,
    StandardDeviation,
    EnhancementConstant,
    InitialField,
    LatticeSize,
    FieldSteps,
    MinimumField,
};

// The results the commands write.
enum class TReadout {
    AppliedField,   // of the latest field step
    Magnetization,  // of the latest field step
    ExchangeBiasShift,
    Coercivity,
    VerticalShift,
    OpenEnd,
    UpFractionAtHmin,    // spins still +1 at the end of the descending branch
    DownFractionAtHmax,  // spins still -1 at the end of the ascending branch
    SurfaceRatio,        // of dilution: the fraction of enhanced sites
};

// The panels a command can wipe: the four lattice maps and the hysteresis plot.
enum class TPanel { LeeMap, HMaxMap, EnergyMap, HMinMap, LoopPlot };

// The four lattice map panels on which a site's cell can be painted.
enum class TMapPanel { Lee, Energy, HMin, HMax };

enum class TCellColour { White, Red, Black, Yellow };

enum class TSweepBranch { Descending, Ascending };

// Only the upper-left 70 x 70 sites of a lattice have a cell on a map panel.
inline constexpr int PaintedSites = 70;

// Everything the commands need from the window, and nothing more. The real window
// implements it; tests implement it with a recording fake. Every operation runs on
// the one user-interface thread, inside a command.
class TCommandPort {
public:
    virtual ~TCommandPort() = default;

    // Converts the parameter's text at extended precision; throws CommandError
    // "'<text>' is not a valid floating point value".
    virtual long double ReadReal(TParameter parameter) = 0;
    // Converts the parameter's text to a 32-bit integer; throws CommandError
    // "'<text>' is not a valid integer value".
    virtual std::int32_t ReadInteger(TParameter parameter) = 0;
    // The parameter's whole text, UTF-8, for messages about its value.
    virtual std::string ParameterText(TParameter parameter) = 0;

    // Writes the value in the general number format, fitted to five characters.
    virtual void WriteResult(TReadout readout, long double value) = 0;
    // Makes the panel repaint its plain border and face, wiping what was drawn on it.
    virtual void ClearPanel(TPanel panel) = 0;
    // Fills the cell of site (i, j); does nothing when i or j exceeds 70.
    virtual void PaintCell(TMapPanel panel, int i, int j, TCellColour colour) = 0;

    // The colour a site takes on a map, for every site of the lattice and not only the
    // 70 x 70 that have a cell: the exchange command reports its two maps site by site.
    // Ports that keep whole maps record it; the window only paints cells.
    virtual void MapCell(TMapPanel, int /*i*/, int /*j*/, int /*n*/, TCellColour) {}
    // The spins of all n x n sites at the end of a branch (at H_min after the
    // descending one, at H_max after the ascending one), for ports that keep whole maps.
    virtual void BranchEnded(TSweepBranch, const TSiteMap& /*spins*/, int /*n*/) {}
    // The same spins read site by site, from a lattice that keeps them in another form and
    // hands BranchEnded no map.
    virtual void BranchEndedSpins(TSweepBranch, int /*n*/,
                                  const std::function<double(int, int)>& /*spinAt*/) {}
    // The adiabatic dynamics are about to move the field of the branch to `next`, its next
    // avalanche (nothing: the branch ends); the spins are those of the latest point.
    virtual void FieldLeaves(TSweepBranch, std::optional<double> /*next*/) {}

    // Reads the initial and minimum fields and draws the plot frame for those limits; may throw
    // the floating-point errors of its divisions.
    virtual void DrawLoopFrame() = 0;
    virtual void PlotLoopPoint(double h, double m) = 0;
    virtual void SetProgressRange(int minimum, int maximum) = 0;
    // Moves the progress bar for the field h after the step's change; may throw
    // "Floating point division by zero".
    virtual void SetSweepProgress(TSweepBranch branch, double h) = 0;
};
