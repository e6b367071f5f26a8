// SPDX-License-Identifier: MIT
#include "sortedrunstate.h"

#include "sitemap.h"

// Reads the n x n block of sites, indexed from 1, to report a branch's final spins or count those
// of one sign. Sites is null by default and must be set before either call.
void TSortedRunState::ReportBranchEnd(TCommandPort& window, TSweepBranch branch, int n) const {
    const TEnvironmentSites& sites = *Sites;
    const auto spin = [&sites](int i, int j) {
        return sites.Down(sites.IndexOf(i, j)) ? -1.0 : 1.0;
    };
    // Without a map of doubles, the window gets an empty map of size 0 and reads spins through the
    // callable.
    if (!ReportsSpins) {
        window.BranchEnded(branch, TSiteMap(0), 0);
        window.BranchEndedSpins(branch, n, spin);
        return;
    }
    TSiteMap spins(n);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            spins(i, j) = spin(i, j);
        }
    }
    window.BranchEnded(branch, spins, n);
}

std::int32_t TSortedRunState::CountSpins(int n, double value) const {
    const TEnvironmentSites& sites = *Sites;
    // Any value other than -1.0 counts the up spins.
    const bool down = value == -1.0;
    std::int32_t found = 0;
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            found += sites.Down(sites.IndexOf(i, j)) == down ? 1 : 0;
        }
    }
    return found;
}
