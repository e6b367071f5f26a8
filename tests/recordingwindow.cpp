// SPDX-License-Identifier: MIT
#include "recordingwindow.h"

#include "checkedarith.h"
#include "generalformat.h"
#include "loopplotgeometry.h"
#include "textconversion.h"

namespace {

// The switch has no default; a value outside the enumerators falls through to "?".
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

// Expects well-formed UTF-8: the lead byte alone decides how many continuation bytes are read.
std::u32string FromUtf8(const std::string& utf8) {
    std::u32string text;
    for (std::size_t k = 0; k < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[k]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The mask keeps the payload bits of the lead byte. For the bytes C3 A9 the length is 2,
        // the mask 0x1F and the code 3; the loop then makes (3 << 6) | 0x29 = 0xE9.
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

std::string Name(TEditBox box) {
    switch (box) {
        case TEditBox::Edit1:
            return "Edit1";
        case TEditBox::Edit2:
            return "Edit2";
        case TEditBox::Edit3:
            return "Edit3";
        case TEditBox::Edit4:
            return "Edit4";
        case TEditBox::Edit5:
            return "Edit5";
        case TEditBox::Edit6:
            return "Edit6";
        case TEditBox::Edit10:
            return "Edit10";
    }
    return "?";
}

// Indexed by the enumerator's integer value, so the names must stay in the order in which
// TReadoutBox declares its boxes; the list goes from MaskEdit8 straight to MaskEdit10.
std::string Name(TReadoutBox box) {
    static const char* names[] = {"MaskEdit1", "MaskEdit2", "MaskEdit3", "MaskEdit4", "MaskEdit5",
                                  "MaskEdit6", "MaskEdit7", "MaskEdit8", "MaskEdit10"};
    return names[static_cast<int>(box)];
}

// Follows the order of TPanelShape in the same way, with Shape22 directly after Shape4.
std::string Name(TPanelShape shape) {
    static const char* names[] = {"Shape1", "Shape2", "Shape3", "Shape4", "Shape22"};
    return names[static_cast<int>(shape)];
}

// Fills the edit boxes so that a command can run without any SetText. Both callbacks capture this,
// so a copied window's callbacks would still work on the Scale of the original.
TRecordingWindow::TRecordingWindow() {
    Texts = {{TEditBox::Edit1, U"0.04"}, {TEditBox::Edit2, U"2"},  {TEditBox::Edit3, U"10"},
             {TEditBox::Edit4, U"3"},    {TEditBox::Edit5, U"20"}, {TEditBox::Edit6, U"300"},
             {TEditBox::Edit10, U"-3"}};
    // The plot's own arithmetic, so that its errors and progress values are real.
    OnFrame = [this](long double h0, long double hmin) {
        Scale = TLoopPlotScale::Compute(h0, hmin);
    };
    // Dereferences Scale, which OnFrame sets, so a frame must be drawn before the first progress
    // value. A test that replaces OnFrame without setting Scale has to replace Progress too.
    Progress = [this](TSweepBranch branch, double h) {
        return SweepProgressValue(Scale->H0, Scale->Hmin, branch, h);
    };
}

void TRecordingWindow::SetText(TEditBox box, const std::string& utf8) {
    Texts[box] = FromUtf8(utf8);
}

// Empty when the cell has not been painted since construction or since its panel was last cleared.
std::optional<TCellColour> TRecordingWindow::Cell(TMapPanel panel, int i, int j) const {
    return Cells[static_cast<int>(panel)][i][j];
}

// Compares whole entries: "ReadReal Edit4" is counted, a bare "ReadReal" matches none of them.
int TRecordingWindow::Count(const std::string& logEntry) const {
    int count = 0;
    for (const std::string& entry : Log) {
        count += entry == logEntry ? 1 : 0;
    }
    return count;
}

long double TRecordingWindow::ReadReal(TEditBox box) {
    // Logged before the conversion, so a read whose text makes it throw still appears in Log.
    Log.push_back("ReadReal " + Name(box));
    return ReadRealText(Texts[box], DecimalSeparator);
}

std::int32_t TRecordingWindow::ReadInteger(TEditBox box) {
    Log.push_back("ReadInteger " + Name(box));
    return ReadIntegerText(Texts[box]);
}

// Leaves no entry in Log, unlike the two numeric reads.
std::string TRecordingWindow::BoxText(TEditBox box) {
    return ToUtf8(Texts[box]);
}

void TRecordingWindow::WriteResult(TReadoutBox box, long double value) {
    // Shown takes the fitted text and Written the unrounded value, so a test can check either.
    // Shown is set first because the log entry quotes it.
    Shown[box] = ToUtf8(FitReadout(FormatGeneral(value, DecimalSeparator)));
    Written[box] = value;
    Log.push_back("WriteResult " + Name(box) + " " + Shown[box]);
}

void TRecordingWindow::ClearPanel(TPanelShape shape) {
    Log.push_back("ClearPanel " + Name(shape));
    // The shape numbers do not follow the panel order: Shape2 belongs to HMax, the last one.
    // Shape22 has no cell map, so clearing it is logged but changes neither Cells nor Points.
    const int panel = shape == TPanelShape::Shape1   ? static_cast<int>(TMapPanel::Lee)
                      : shape == TPanelShape::Shape3 ? static_cast<int>(TMapPanel::Energy)
                      : shape == TPanelShape::Shape4 ? static_cast<int>(TMapPanel::HMin)
                      : shape == TPanelShape::Shape2 ? static_cast<int>(TMapPanel::HMax)
                                                     : -1;
    if (panel >= 0) {
        Cells[panel] = {};
    }
}

void TRecordingWindow::PaintCell(TMapPanel panel, int i, int j, TCellColour colour) {
    // Cells has PaintedSites + 1 entries a side, so PaintedSites is the last valid index. Sites of
    // a larger lattice are dropped before they reach CellPaints or Log.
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

// Reads its two fields through ReadReal, so the log shows DrawLoopFrame, then ReadReal Edit4, then
// ReadReal Edit10. With the initial texts OnFrame receives 3 and -3.
void TRecordingWindow::DrawLoopFrame() {
    Log.push_back("DrawLoopFrame");
    const long double h0 = ReadReal(TEditBox::Edit4);
    const long double hmin = ReadReal(TEditBox::Edit10);
    if (OnFrame) {
        OnFrame(h0, hmin);
    }
}

// The coordinates go to Points alone; the bare log entry lets Count give the number of points and
// keeps their place among the other calls.
void TRecordingWindow::PlotLoopPoint(double h, double m) {
    Points.push_back({h, m});
    Log.push_back("PlotLoopPoint");
}

void TRecordingWindow::SetProgressRange(int minimum, int maximum) {
    Log.push_back("SetProgressRange " + std::to_string(minimum) + " " + std::to_string(maximum));
}

// The log keeps the direction but not h; what Progress makes of h goes to ProgressValues, which
// gets nothing if Progress is empty.
void TRecordingWindow::SetSweepProgress(TSweepBranch branch, double h) {
    Log.push_back(branch == TSweepBranch::Descending ? "SetSweepProgress down"
                                                     : "SetSweepProgress up");
    if (Progress) {
        ProgressValues.push_back(Progress(branch, h));
    }
}

// Exceptions of types not derived from CommandError pass through to the caller.
std::string ErrorOf(const std::function<void()>& command) {
    try {
        command();
    } catch (const CommandError& error) {
        return error.what();
    }
    return "";
}
