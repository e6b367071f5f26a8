// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>
#include <cstdint>

#include "checkedarith.h"
#include "commandport.h"
#include "latticesize.h"

inline constexpr const char* ZeroFieldStepMessage =
    "Field step is zero: use fewer steps or wider field limits";

// What the "Run" command reads and forms before its frame.
struct TSweepInputs {
    long double H0 = 0;    // the initial field, unrounded
    long double Hmin = 0;  // the minimum field, unrounded
    int N = 0;
    std::int32_t StepCount = 0;
    double FieldStep = 0;
};

// The command's start: wipes the H_min panel, converts the initial field, size, steps, initial
// field and minimum field in this order, sets `appliedField` to H0 and forms the field step. The
// size must fit `capacity`.
inline TSweepInputs ReadSweepInputs(TCommandPort& window, int capacity, double& appliedField) {
    TSweepInputs in;
    window.ClearPanel(TPanel::HMinMap);
    in.H0 = window.ReadReal(TParameter::InitialField);
    appliedField = StoreDouble(in.H0);
    in.N = CheckLatticeSize(window.ReadInteger(TParameter::LatticeSize),
                            window.ParameterText(TParameter::LatticeSize), capacity);
    in.StepCount = window.ReadInteger(TParameter::FieldSteps);
    const long double h0Again = window.ReadReal(TParameter::InitialField);
    in.Hmin = window.ReadReal(TParameter::MinimumField);
    in.FieldStep = StoreDouble(CheckedDivide(std::fabs(h0Again) + std::fabs(in.Hmin),
                                             static_cast<long double>(in.StepCount) * 0.5L));
    // A step that rounds to zero would repeat the same field for ever. With both limits
    // zero the frame stops the run with "Invalid floating point operation".
    if (in.FieldStep == 0.0 && !(h0Again == 0.0L && in.Hmin == 0.0L)) {
        throw CommandError(ZeroFieldStepMessage);
    }
    return in;
}
