// SPDX-License-Identifier: MIT
#include "recordingwindow.h"

#include "checkedarith.h"
#include "generalformat.h"
#include "loopplotgeometry.h"
#include "textconversion.h"

namespace {

// Plays the window for the commands in tests: it answers their reads from stored texts and records
// what they write, paint and plot. Reads go through the text conversions, so a bad text raises its
// error inside the command. Calls leave entries in a log, under the box and panel names given
// here, and their effects in separate members. Drawing the loop frame computes the plot's scale,
// which the default progress calculation needs, so the frame has to come first.
const char* PanelName(TMapPanel panel) {
    switch (panel) {
        case TMapPanel::Lee:
            return "Lee";
        case TMapPanel::Energy:
            return "Energy";
        case TMapPanel::HMin:
            return "HMin";
        case TMapPanel::HMax:
            return "HMax";
    }
    return "?";
}

const char* ColourName(TCellColour colour) {
    switch (colour) {
        case TCellColour::White:
            return "White";
        case TCellColour::Red:
            return "Red";
        case TCellColour::Black:
            return "Black";
        case TCellColour::Yellow:
            return "Yellow";
    }
    return "?";
}

// Expects well-formed UTF-8, since the lead byte alone decides the length. For the bytes C3 A9 the
// length is 2, the mask 0x7F >> 2 = 0x1F leaves 3, and (3 << 6) | 0x29 gives 0xE9.
std::u32string FromUtf8(const std::string& utf8) {
    std::u32string text;
    for (std::size_t k = 0; k < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[k]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (int c = 1; c < length; ++c) {
            code = (code << 6) | (static_cast<unsigned char>(utf8[k + c]) & 0x3F);
        }
        text.push_back(code);
        k += length;
    }
    return text;
}

}  // namespace

std::string Name(TParameter box) {
    switch (box) {
        case TParameter::DilutionLevel:
            return "Edit1";
        case TParameter::StandardDeviation:
            return "Edit2";
        case TParameter::EnhancementConstant:
            return "Edit3";
        case TParameter::InitialField:
            return "Edit4";
        case TParameter::LatticeSize:
            return "Edit5";
        case TParameter::FieldSteps:
            return "Edit6";
        case TParameter::MinimumField:
            return "Edit10";
    }
    return "?";
}

// The enumerator's value is the index, so the names must stay in the order of TReadout; the
// numbering skips from 8 to 10.
std::string Name(TReadout box) {
    static const char* names[] = {"MaskEdit1", "MaskEdit2", "MaskEdit3", "MaskEdit4", "MaskEdit5",
                                  "MaskEdit6", "MaskEdit7", "MaskEdit8", "MaskEdit10"};
    return names[static_cast<int>(box)];
}

std::string Name(TPanel shape) {
    static const char* names[] = {"Shape1", "Shape2", "Shape3", "Shape4", "Shape22"};
    return names[static_cast<int>(shape)];
}

// Both default callbacks capture this, so in a copied window they would still work on the
// original.
TRecordingWindow::TRecordingWindow() {
    Texts = {{TParameter::DilutionLevel, U"0.04"},     {TParameter::StandardDeviation, U"2"},
             {TParameter::EnhancementConstant, U"10"}, {TParameter::InitialField, U"3"},
             {TParameter::LatticeSize, U"20"},         {TParameter::FieldSteps, U"300"},
             {TParameter::MinimumField, U"-3"}};
    // The plot's own arithmetic, so that its errors and progress values are real.
    OnFrame = [this](long double h0, long double hmin) {
        Scale = TLoopPlotScale::Compute(h0, hmin);
    };
    Progress = [this](TSweepBranch branch, double h) {
        return SweepProgressValue(Scale->H0, Scale->Hmin, branch, h);
    };
}

void TRecordingWindow::SetText(TParameter box, const std::string& utf8) {
    Texts[box] = FromUtf8(utf8);
}

std::optional<TCellColour> TRecordingWindow::Cell(TMapPanel panel, int i, int j) const {
    return Cells[static_cast<int>(panel)][i][j];
}

// Whole entries are compared, so "ReadReal Edit1" does not count "ReadReal Edit10".
int TRecordingWindow::Count(const std::string& logEntry) const {
    int count = 0;
    for (const std::string& entry : Log) {
        count += entry == logEntry ? 1 : 0;
    }
    return count;
}

long double TRecordingWindow::ReadReal(TParameter box) {
    // Logged before the conversion, so a read that fails still leaves its entry.
    Log.push_back("ReadReal " + Name(box));
    return ReadRealText(Texts[box], DecimalSeparator);
}

std::int32_t TRecordingWindow::ReadInteger(TParameter box) {
    Log.push_back("ReadInteger " + Name(box));
    return ReadIntegerText(Texts[box]);
}

// Adds nothing to the log, unlike the two reads above.
std::string TRecordingWindow::ParameterText(TParameter box) {
    return ToUtf8(Texts[box]);
}

void TRecordingWindow::WriteResult(TReadout box, long double value) {
    // Shown keeps the shortened text a user would see and Written the full value; the log entry
    // carries the shortened one.
    Shown[box] = ToUtf8(FitReadout(FormatGeneral(value, DecimalSeparator)));
    Written[box] = value;
    Log.push_back("WriteResult " + Name(box) + " " + Shown[box]);
}

void TRecordingWindow::ClearPanel(TPanel shape) {
    Log.push_back("ClearPanel " + Name(shape));
    const int panel = shape == TPanel::LeeMap      ? static_cast<int>(TMapPanel::Lee)
                      : shape == TPanel::EnergyMap ? static_cast<int>(TMapPanel::Energy)
                      : shape == TPanel::HMinMap   ? static_cast<int>(TMapPanel::HMin)
                      : shape == TPanel::HMaxMap   ? static_cast<int>(TMapPanel::HMax)
                                                   : -1;
    // A panel without cells maps to -1 and is only logged. For the others each cell becomes empty
    // again, as if it had not been painted.
    if (panel >= 0) {
        Cells[panel] = {};
    }
}

void TRecordingWindow::PaintCell(TMapPanel panel, int i, int j, TCellColour colour) {
    // The arrays end at index PaintedSites, so sites beyond it are dropped before they are
    // counted, stored or logged.
    if (i > PaintedSites || j > PaintedSites) {
        return;
    }
    ++CellPaints;
    Cells[static_cast<int>(panel)][i][j] = colour;
    if (LogCells) {
        Log.push_back(std::string("PaintCell ") + PanelName(panel) + " " + std::to_string(i) + " " +
                      std::to_string(j) + " " + ColourName(colour));
    }
}

void TRecordingWindow::DrawLoopFrame() {
    Log.push_back("DrawLoopFrame");
    // Each read adds its own entry after DrawLoopFrame, Edit4 before Edit10. If one throws, no new
    // scale is computed.
    const long double h0 = ReadReal(TParameter::InitialField);
    const long double hmin = ReadReal(TParameter::MinimumField);
    if (OnFrame) {
        OnFrame(h0, hmin);
    }
}

void TRecordingWindow::PlotLoopPoint(double h, double m) {
    Points.push_back({h, m});
    Log.push_back("PlotLoopPoint");
}

void TRecordingWindow::SetProgressRange(int minimum, int maximum) {
    Log.push_back("SetProgressRange " + std::to_string(minimum) + " " + std::to_string(maximum));
}

void TRecordingWindow::SetSweepProgress(TSweepBranch branch, double h) {
    Log.push_back(branch == TSweepBranch::Descending ? "SetSweepProgress down"
                                                     : "SetSweepProgress up");
    // An error thrown by the calculation leaves the log entry above but no progress value.
    if (Progress) {
        ProgressValues.push_back(Progress(branch, h));
    }
}

// Other exception types pass through to the caller. A CommandError with an empty message looks the
// same as success.
std::string ErrorOf(const std::function<void()>& command) {
    try {
        command();
    } catch (const CommandError& error) {
        return error.what();
    }
    return "";
}
