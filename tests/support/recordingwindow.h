// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "commandport.h"
#include "loopplotgeometry.h"

// A window for the commands that remembers everything they did: the calls in order
// (cell paints only when LogCells is set), the colour last painted in every cell, the
// read-out boxes as they would show, the loop points and the progress values.
class TRecordingWindow : public TCommandPort {
public:
    struct TLoopPoint {
        double H;
        double M;
        friend bool operator==(const TLoopPoint&, const TLoopPoint&) = default;
    };

    TRecordingWindow();

    std::map<TParameter, std::u32string> Texts;
    char32_t DecimalSeparator = U'.';
    bool LogCells = false;
    std::vector<std::string> Log;

    // The last colour painted in cell (i, j) of each map panel, 1..70.
    std::array<
        std::array<std::array<std::optional<TCellColour>, PaintedSites + 1>, PaintedSites + 1>, 4>
        Cells{};
    long CellPaints = 0;

    std::map<TReadout, std::string> Shown;  // five characters, UTF-8
    std::map<TReadout, long double> Written;
    std::vector<TLoopPoint> Points;
    std::vector<int> ProgressValues;

    // Frame and progress are computed by the plot geometry, so their errors reach the
    // command just as in the window.
    std::function<void(long double h0, long double hmin)> OnFrame;
    std::function<int(TSweepBranch, double)> Progress;
    std::optional<TLoopPlotScale> Scale;

    void SetText(TParameter box, const std::string& utf8);
    std::optional<TCellColour> Cell(TMapPanel panel, int i, int j) const;
    int Count(const std::string& logEntry) const;

    long double ReadReal(TParameter box) override;
    std::int32_t ReadInteger(TParameter box) override;
    std::string ParameterText(TParameter box) override;
    void WriteResult(TReadout box, long double value) override;
    void ClearPanel(TPanel shape) override;
    void PaintCell(TMapPanel panel, int i, int j, TCellColour colour) override;
    void DrawLoopFrame() override;
    void PlotLoopPoint(double h, double m) override;
    void SetProgressRange(int minimum, int maximum) override;
    void SetSweepProgress(TSweepBranch branch, double h) override;
};

std::string Name(TParameter box);
std::string Name(TReadout box);
std::string Name(TPanel shape);

// Runs a command and returns the message of the CommandError it threw ("" if none).
std::string ErrorOf(const std::function<void()>& command);
