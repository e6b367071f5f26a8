// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "commandport.h"
#include "latticestate.h"
#include "loopplotgeometry.h"

// A window for comparing two engines bit for bit, cheap enough for thousands of runs.
// It reads the boxes, computes the plot's scale and the progress values with the
// window's own arithmetic (so their errors are real), and records:
// - a digest of every call other than a cell paint, in order, with every argument's
//   bits, and the number of such calls;
// - at every loop point, a digest of the spins of the lattice and of the pixels of both
//   spin panels (cells of 5 x 5 pixels at a pitch of 4, each fill over whatever is
//   there, as on the window's surface), and the call digest so far;
//   The pixels are kept as parts that a fill always paints whole: the 4 x 4 pixels at
//   a cell's origin are split into its corner pixel, the rest of its top row, the rest
//   of its left column and the inner 3 x 3. A fill of (i, j) paints the four parts of
//   cell (i, j), the corner and left parts of (i + 1, j), the corner and top parts of
//   (i, j + 1) and the corner of (i + 1, j + 1): its 25 pixels. Every part has one
//   colour, so the parts' colours are the picture.
// - at every branch end, a digest of the spins handed over.
// It can fail at its k-th call other than a cell paint, as a window stopped mid-run would.
class TTracingWindow : public TCommandPort {
public:
    struct TStep {
        std::uint64_t Calls;
        std::uint64_t Spins;
        std::uint64_t HMinPixels;
        std::uint64_t HMaxPixels;
        friend bool operator==(const TStep&, const TStep&) = default;
    };
    enum class TFailure { None, CommandError, StopRequest };
    struct TStopRequest {};  // thrown as a window's stop request would be

    // Traces the spins of `state`'s n x n lattice.
    TTracingWindow(const TLatticeState& state, int n);

    std::map<TParameter, std::u32string> Texts;
    std::uint64_t CallDigest = 0;
    long Calls = 0;  // calls other than PaintCell
    long CellPaints = 0;
    std::vector<TStep> Steps;
    std::vector<std::uint64_t> BranchEnds;
    long FailAtCall = -1;
    TFailure Failure = TFailure::None;

    void SetText(TParameter box, const std::string& ascii);

    long double ReadReal(TParameter box) override;
    std::int32_t ReadInteger(TParameter box) override;
    std::string ParameterText(TParameter box) override;
    void WriteResult(TReadout box, long double value) override;
    void ClearPanel(TPanel shape) override;
    void PaintCell(TMapPanel panel, int i, int j, TCellColour colour) override;
    void BranchEnded(TSweepBranch branch, const TSiteMap& spins, int n) override;
    void DrawLoopFrame() override;
    void PlotLoopPoint(double h, double m) override;
    void SetProgressRange(int minimum, int maximum) override;
    void SetSweepProgress(TSweepBranch branch, double h) override;

private:
    enum TPart { Corner, Top, Left, Inner };
    static constexpr int PartCells = PaintedSites + 2;

    // One panel's parts and a digest kept up to date at every part painted: the sum
    // over the parts of a random weight of the part times its colour (blank 0).
    struct TRaster {
        std::vector<std::uint8_t> Parts = std::vector<std::uint8_t>(4 * PartCells * PartCells);
        std::uint64_t Digest = 0;
        void Clear();
        void Paint(TPart part, int i, int j, std::uint8_t colour);
    };

    // Adds a call and its arguments to the digest, then fails if it is the chosen one.
    template <typename... Arguments>
    void Call(int kind, const Arguments&... arguments);
    void Add(const void* data, std::size_t size);

    const TLatticeState& State;
    int N;
    TRaster HMin;
    TRaster HMax;
    std::optional<TLoopPlotScale> Scale;
};

// A digest of every bit of a run of doubles (-0 and +0 differ).
std::uint64_t DigestDoubles(const double* values, std::size_t count, std::uint64_t hash = 0);
