// SPDX-License-Identifier: MIT
#pragma once

// How the field moves and the spins answer it. The window's own rule is the default
// everywhere; the other two are the standard zero-temperature single-spin-flip
// dynamics of the random-field Ising model.
enum class TDynamics {
    Window,     // one sweep a field step; a spin reverses when its local field changed sign
    Relaxed,    // the window's field steps; at each, sweeps until every spin is stable
    Adiabatic,  // the field moves to the next instability; one avalanche at a time
};

enum class TStart {
    Up,       // every spin +1, as the window starts
    Aligned,  // every spin +1, then relaxed at H0 before the descending branch
};

enum class TEdges {
    Copied,    // row N and column N repeat row 1 and column 1, as in the window
    Periodic,  // a torus: every site has four neighbours and its own random draws
};

struct TDynamicsOptions {
    TDynamics Dynamics = TDynamics::Window;
    TStart Start = TStart::Up;
    TEdges Edges = TEdges::Copied;
    int Loops = 1;                // successive loops without a reset
    bool KeepAvalanches = false;  // every avalanche, not only the histogram
};

inline const char* DynamicsName(TDynamics dynamics) {
    return dynamics == TDynamics::Window    ? "window"
           : dynamics == TDynamics::Relaxed ? "relaxed"
                                            : "adiabatic";
}
inline const char* StartName(TStart start) {
    return start == TStart::Up ? "up" : "aligned";
}
inline const char* EdgesName(TEdges edges) {
    return edges == TEdges::Copied ? "copied" : "periodic";
}
