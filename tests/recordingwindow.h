// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "loopplotgeometry.h"
#include "windowport.h"

// A window for the commands that remembers everything they did: the calls in order
// (cell paints only when LogCells is set), the colour last painted in every cell, the
// read-out boxes as they would show, the loop points and the progress values.
class TRecordingWindow : public TWindowPort {
public:
    struct TLoopPoint {
        double H;
        double M;
        friend bool operator==(const TLoopPoint&, const TLoopPoint&) = default;
    };

    TRecordingWindow();

    std::map<TEditBox, std::u32string> Texts;
    char32_t DecimalSeparator = U'.';
    bool LogCells = false;
    std::vector<std::string> Log;

    // The last colour painted in cell (i, j) of each map panel, 1..70.
    std::array<
        std::array<std::array<std::optional<TCellColour>, PaintedSites + 1>, PaintedSites + 1>, 4>
        Cells{};
    long CellPaints = 0;

    std::map<TReadoutBox, std::string> Shown;  // five characters, UTF-8
    std::map<TReadoutBox, long double> Written;
    std::vector<TLoopPoint> Points;
    std::vector<int> ProgressValues;

    // Frame and progress are computed by the plot geometry, so their errors reach the
    // command just as in the window.
    std::function<void(long double h0, long double hmin)> OnFrame;
    std::function<int(TSweepBranch, double)> Progress;
    std::optional<TLoopPlotScale> Scale;

    void SetText(TEditBox box, const std::string& utf8);
    std::optional<TCellColour> Cell(TMapPanel panel, int i, int j) const;
    int Count(const std::string& logEntry) const;

    long double ReadReal(TEditBox box) override;
    std::int32_t ReadInteger(TEditBox box) override;
    std::string BoxText(TEditBox box) override;
    void WriteResult(TReadoutBox box, long double value) override;
    void ClearPanel(TPanelShape shape) override;
    void PaintCell(TMapPanel panel, int i, int j, TCellColour colour) override;
    void DrawLoopFrame() override;
    void PlotLoopPoint(double h, double m) override;
    void SetProgressRange(int minimum, int maximum) override;
    void SetSweepProgress(TSweepBranch branch, double h) override;
};

std::string Name(TEditBox box);
std::string Name(TReadoutBox box);
std::string Name(TPanelShape shape);

// Runs a command and returns the message of the CommandError it threw ("" if none).
std::string ErrorOf(const std::function<void()>& command);
