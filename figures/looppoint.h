// SPDX-License-Identifier: MIT
#pragma once

// One point of a hysteresis loop: the applied field and the magnetization per spin
// after the sweep at that field.
struct TLoopPoint {
    double Field = 0;
    double Magnetization = 0;
    friend bool operator==(const TLoopPoint&, const TLoopPoint&) = default;
};
