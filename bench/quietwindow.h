// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <string>

#include "textconversion.h"
#include "windowport.h"

// A window that only answers the boxes, with the initial texts: it measures the
// simulation without drawing.
class TQuietWindow : public TWindowPort {
public:
    std::map<TEditBox, std::u32string> Texts = {
        {TEditBox::Edit1, U"0.04"}, {TEditBox::Edit2, U"2"},  {TEditBox::Edit3, U"10"},
        {TEditBox::Edit4, U"3"},    {TEditBox::Edit5, U"20"}, {TEditBox::Edit6, U"300"},
        {TEditBox::Edit10, U"-3"}};

    void Set(TEditBox box, long value) {
        const std::string text = std::to_string(value);
        Texts[box] = std::u32string(text.begin(), text.end());
    }
    long double ReadReal(TEditBox box) override { return ReadRealText(Texts[box], U'.'); }
    std::int32_t ReadInteger(TEditBox box) override { return ReadIntegerText(Texts[box]); }
    std::string BoxText(TEditBox box) override { return ToUtf8(Texts[box]); }
    void WriteResult(TReadoutBox, long double) override {}
    void ClearPanel(TPanelShape) override {}
    void PaintCell(TMapPanel, int, int, TCellColour) override {}
    void DrawLoopFrame() override {}
    void PlotLoopPoint(double, double) override {}
    void SetProgressRange(int, int) override {}
    void SetSweepProgress(TSweepBranch, double) override {}
};
