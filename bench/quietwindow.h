// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <string>

#include "commandport.h"
#include "textconversion.h"

// A window that only answers the boxes, with the initial texts: it measures the
// simulation without drawing.
class TQuietWindow : public TCommandPort {
public:
    // Reads go through operator[], so a parameter without an entry would be added with an empty
    // text.
    std::map<TParameter, std::u32string> Texts = {
        {TParameter::DilutionLevel, U"0.04"},     {TParameter::StandardDeviation, U"2"},
        {TParameter::EnhancementConstant, U"10"}, {TParameter::InitialField, U"3"},
        {TParameter::LatticeSize, U"20"},         {TParameter::FieldSteps, U"300"},
        {TParameter::MinimumField, U"-3"}};

    // Takes whole numbers only; a fraction has to be assigned to Texts directly. The digits and
    // sign are ASCII, so copying character by character is a valid conversion: -3 becomes U"-3".
    void Set(TParameter box, long value) {
        const std::string text = std::to_string(value);
        Texts[box] = std::u32string(text.begin(), text.end());
    }
    // Converts the text anew on every read, with a point as separator whatever the locale.
    long double ReadReal(TParameter box) override { return ReadRealText(Texts[box], U'.'); }
    std::int32_t ReadInteger(TParameter box) override { return ReadIntegerText(Texts[box]); }
    std::string ParameterText(TParameter box) override { return ToUtf8(Texts[box]); }
    // Results and drawing calls are dropped from here on, so timings include only the calls
    // themselves.
    void WriteResult(TReadout, long double) override {}
    void ClearPanel(TPanel) override {}
    void PaintCell(TMapPanel, int, int, TCellColour) override {}
    void DrawLoopFrame() override {}
    void PlotLoopPoint(double, double) override {}
    void SetProgressRange(int, int) override {}
    void SetSweepProgress(TSweepBranch, double) override {}
};
