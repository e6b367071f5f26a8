// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

// The field protocols a study runs beside its major loop (the runner's --forc, --minor and
// --fields), with the relaxed or adiabatic dynamics. Fields are as given, before they are
// placed on a point's field grid (protocolplan.h).
// The most reversal curves and minor loops a study may ask for.
inline constexpr int MaxReversalCurves = 100000;
inline constexpr int MaxMinorLoops = 100000;

struct TForcRequest {
    long double First = 0;  // HR_START
    long double Last = 0;   // HR_STOP
    int Count = 1;          // reversal fields, both ends included
    int Smoothing = 3;      // SF of the FORC estimator
};

struct TMinorRequest {
    long double Low = 0;   // HA: where the descending branch turns back
    long double High = 0;  // HB
    int Count = 1;         // loops, one after another without a reset
};

struct TProtocolOptions {
    std::optional<TForcRequest> Forc;
    std::optional<TMinorRequest> Minor;
    std::vector<double> Sequence;  // the fields of --fields in file order; empty without it

    bool Any() const { return Forc || Minor || !Sequence.empty(); }
};
