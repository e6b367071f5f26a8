// SPDX-License-Identifier: MIT
#include "memorycheck.h"

#include <algorithm>

#include "memoryestimate.h"

// Decides how many realizations may run at once by first setting aside the results kept to the
// end, then dividing what is left by the need of the largest lattice. A refusal comes back as zero
// threads with a text, either because the results alone take too much or because not one lattice
// fits. The job must have at least one point.
TMemoryPlan PlanMemory(const TScanJob& job, int requestedThreads, bool keepsResults,
                       bool withFiles) {
    const TRunParameters* largest = &job.Points[0];
    std::uint64_t kept = 0;
    for (const TRunParameters& point : job.Points) {
        largest = point.Size > largest->Size ? &point : largest;
        TKeptItems items = KeptItems(point, job.Dynamics);
        items.LoopPoints = SaturatingAdd(items.LoopPoints, ProtocolPoints(point, job.Protocols));
        kept =
            keepsResults ? SaturatingAdd(kept, KeptBytes(items, job.Realizations, withFiles)) : 0;
    }
    const std::uint64_t available = AvailableMemoryBytes();
    const std::string limit = " MiB, more than the " + std::to_string(available >> 20) +
                              " MiB this process may take (the memory available and its "
                              "ulimit -v and -d) allow.";
    // Dividing first avoids overflow when the available amount is the largest 64-bit value. This
    // test also keeps the subtraction below from wrapping. With 1000 MiB available, 900 MiB of
    // results are refused.
    if (kept >= available / 10 * 9) {
        // The options that set how much a realization keeps.
        const TDynamicsOptions& dynamics = job.Dynamics;
        const std::string options =
            std::string(dynamics.Dynamics == TDynamics::Adiabatic ? "--size/" : "--steps/") +
            (dynamics.Loops > 1 ? "--loops/" : "") +
            (job.Protocols.Any() ? "--forc/--minor/--fields/" : "") + "--realizations";
        return {0, options + ": the loops of all realizations need about " +
                       std::to_string(kept >> 20) + limit};
    }
    const bool windowDynamics = job.Dynamics.Dynamics == TDynamics::Window;
    const std::uint64_t lattice =
        windowDynamics ? RealizationBytes(*largest, job.KeepMapsOfFirst)
                       : DynamicsRealizationBytes(*largest, job.Dynamics, job.Protocols.Any(),
                                                  job.KeepMapsOfFirst);
    const std::uint64_t bytes = SaturatingAdd(lattice, ThreadOverheadBytes());
    // No more threads than units are planned. With 1000 MiB available, 100 kept and 200 per
    // realization, nine tenths of the remaining 900 is 810, so 4 fit.
    const int threads =
        ThreadsThatFit(static_cast<int>(std::min<long long>(requestedThreads, job.UnitCount())),
                       bytes, available - kept);
    if (threads > 0) {
        return {threads, ""};
    }
    return {0, "--size: a lattice of " + largest->Texts[0] + " x " + largest->Texts[0] +
                   " sites needs about " + std::to_string(bytes >> 20) + limit};
}
