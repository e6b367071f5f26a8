// SPDX-License-Identifier: MIT
#include "tracingwindow.h"

#include <algorithm>
#include <cstring>

#include "checkedarith.h"
#include "textconversion.h"

namespace {

// Keeps a trace of everything an engine does to its window as 64-bit digests instead of stored
// data. Port calls other than cell paints pass through Call, which folds their kind and argument
// bytes into CallDigest, counts them and can throw at a chosen count. Cell paints update the two
// spin rasters, and PlotLoopPoint gathers the call digest, a digest of the lattice's spins and
// both raster digests into one step. DrawLoopFrame has to run before SetSweepProgress, because it
// fills the scale that the progress value is computed from.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

}  // namespace

std::uint64_t DigestDoubles(const double* values, std::size_t count, std::uint64_t hash) {
    // Two independent lanes, so the multiplications overlap.
    std::uint64_t even = hash ^ 0x243f6a8885a308d3ULL;
    std::uint64_t odd = hash ^ 0x13198a2e03707344ULL;
    std::size_t k = 0;
    // Written as k + 1 < count because count is unsigned: count - 1 would wrap round for an empty
    // run.
    for (; k + 1 < count; k += 2) {
        std::uint64_t a;
        std::uint64_t b;
        std::memcpy(&a, &values[k], sizeof a);
        std::memcpy(&b, &values[k + 1], sizeof b);
        even = (even ^ a) * 0x100000001b3ULL + 0x9e3779b97f4a7c15ULL;
        odd = (odd ^ b) * 0x100000001b3ULL + 0x7f4a7c159e3779b9ULL;
    }
    // An odd count leaves one value for the even lane: with 3 values the loop takes 0 and 1, and
    // this takes 2.
    if (k < count) {
        std::uint64_t a;
        std::memcpy(&a, &values[k], sizeof a);
        even = (even ^ a) * 0x100000001b3ULL;
    }
    // Only the odd lane is mixed beforehand, so the lanes are not interchangeable; the count tells
    // runs of different lengths apart.
    return Mix(even ^ Mix(odd) ^ count);
}

TTracingWindow::TTracingWindow(const TLatticeState& state, int n) : State(state), N(n) {
    Texts = {{TParameter::DilutionLevel, U"0.04"},     {TParameter::StandardDeviation, U"2"},
             {TParameter::EnhancementConstant, U"10"}, {TParameter::InitialField, U"3"},
             {TParameter::LatticeSize, U"20"},         {TParameter::FieldSteps, U"300"},
             {TParameter::MinimumField, U"-3"}};
}

void TTracingWindow::SetText(TParameter box, const std::string& ascii) {
    Texts[box] = std::u32string(ascii.begin(), ascii.end());
}

void TTracingWindow::Add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t k = 0; k < size; ++k) {
        CallDigest = (CallDigest ^ bytes[k]) * 0x100000001b3ULL;
    }
}

template <typename... Arguments>
void TTracingWindow::Call(int kind, const Arguments&... arguments) {
    Add(&kind, sizeof kind);
    (Add(&arguments, sizeof arguments), ...);
    // The count before the increment is compared, so FailAtCall is zero-based and its default of
    // -1 matches no call. The failing call is already in the digest.
    if (Calls++ == FailAtCall) {
        if (Failure == TFailure::CommandError) {
            throw CommandError("Stopped");
        }
        throw TStopRequest{};
    }
}

void TTracingWindow::TRaster::Clear() {
    std::fill(Parts.begin(), Parts.end(), 0);
    Digest = 0;
}

void TTracingWindow::TRaster::Paint(TPart part, int i, int j, std::uint8_t colour) {
    const std::size_t at = (static_cast<std::size_t>(i) * PartCells + j) * 4 + part;
    std::uint8_t& stored = Parts[at];
    if (stored != colour) {
        // Swaps the part's old term for the new one. A darker-to-lighter drop such as 3 to 1 adds
        // the weight times -2 modulo 2^64, which is exact, so the digest depends on the picture
        // and not on the painting order.
        Digest += Mix(at) * (static_cast<std::uint64_t>(colour) - stored);
        stored = colour;
    }
}

long double TTracingWindow::ReadReal(TParameter box) {
    Call(1, box);
    return ReadRealText(Texts[box], U'.');
}

std::int32_t TTracingWindow::ReadInteger(TParameter box) {
    Call(2, box);
    return ReadIntegerText(Texts[box]);
}

std::string TTracingWindow::ParameterText(TParameter box) {
    return ToUtf8(Texts[box]);
}

void TTracingWindow::WriteResult(TReadout box, long double value) {
    // The 80 bits of the extended value; the padding bytes are left out.
    unsigned char bits[10];
    std::memcpy(bits, &value, sizeof bits);
    Call(3, box, bits);
}

void TTracingWindow::ClearPanel(TPanel shape) {
    Call(4, shape);
    if (shape == TPanel::HMinMap) {
        HMin.Clear();
    } else if (shape == TPanel::HMaxMap) {
        HMax.Clear();
    }
}

void TTracingWindow::PaintCell(TMapPanel panel, int i, int j, TCellColour colour) {
    if (i > PaintedSites || j > PaintedSites ||
        (panel != TMapPanel::HMin && panel != TMapPanel::HMax)) {
        return;
    }
    ++CellPaints;
    TRaster& raster = panel == TMapPanel::HMin ? HMin : HMax;
    // The shift by one keeps a colour whose enumerator is 0 distinct from a blank part, which is
    // stored as 0.
    const auto value = static_cast<std::uint8_t>(static_cast<int>(colour) + 1);
    raster.Paint(Corner, i, j, value);
    raster.Paint(Top, i, j, value);
    raster.Paint(Left, i, j, value);
    raster.Paint(Inner, i, j, value);
    raster.Paint(Corner, i + 1, j, value);
    raster.Paint(Left, i + 1, j, value);
    raster.Paint(Corner, i, j + 1, value);
    raster.Paint(Top, i, j + 1, value);
    raster.Paint(Corner, i + 1, j + 1, value);
}

void TTracingWindow::BranchEnded(TSweepBranch branch, const TSiteMap& spins, int n) {
    std::uint64_t hash = static_cast<std::uint64_t>(n);
    for (int i = 1; i <= n; ++i) {
        // Each row's digest seeds the next, so the order of the rows counts as well as their
        // values.
        hash = DigestDoubles(&spins.Values[spins.Index(i, 1)], static_cast<std::size_t>(n), hash);
    }
    BranchEnds.push_back(hash);
    Call(5, branch, n);
}

void TTracingWindow::DrawLoopFrame() {
    Call(6);
    // The two reads are recorded calls too, so one frame adds three calls to the digest, and the
    // run can be stopped at any of them.
    const long double h0 = ReadReal(TParameter::InitialField);
    const long double hmin = ReadReal(TParameter::MinimumField);
    Scale = TLoopPlotScale::Compute(h0, hmin);
}

void TTracingWindow::PlotLoopPoint(double h, double m) {
    std::uint64_t spins = 0;
    for (int i = 1; i <= N; ++i) {
        spins = DigestDoubles(&State.Spin.Values[State.Spin.Index(i, 1)],
                              static_cast<std::size_t>(N), spins);
    }
    // Taken before this call is recorded: the step holds the digest up to the point, and it is
    // kept even when the call below throws.
    Steps.push_back({CallDigest, spins, HMin.Digest, HMax.Digest});
    Call(7, h, m);
}

void TTracingWindow::SetProgressRange(int minimum, int maximum) {
    Call(8, minimum, maximum);
}

void TTracingWindow::SetSweepProgress(TSweepBranch branch, double h) {
    const int position = SweepProgressValue(Scale->H0, Scale->Hmin, branch, h);
    Call(9, branch, h, position);
}
