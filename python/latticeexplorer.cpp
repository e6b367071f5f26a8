// SPDX-License-Identifier: MIT
#include "latticeexplorer.h"

#include "checkedarith.h"
#include "commands.h"
#include "headlessport.h"
#include "uniformgenerator.h"

// Builds one realization's lattice and moves its applied field while tracking the direction of the
// sweep. The generator runs on from the exchange constants to the random fields, so the order of
// the two commands fixes the values, and Stable is built last, from the filled State. Relax and
// SweepTo both take the lock, pick the branch through Toward, move the spins and then record the
// new field.
TExploredLattice::TExploredLattice(const TRunParameters& parameters, std::uint32_t seed,
                                   TEdges edges)
    : N(parameters.Size),
      State(CapacityForLattice(edges == TEdges::Periodic ? parameters.Size + 1 : parameters.Size)) {
    const TRunParameters prepared =
        edges == TEdges::Periodic ? WithSize(parameters, parameters.Size + 1) : parameters;
    TUniformGenerator generator;
    THeadlessPort port(prepared, false, nullptr);
    RunLeeCommand(State, port, generator, seed);
    RunQrfCommand(State, port, generator);
    Stable.emplace(State, N, edges);
}

double TExploredLattice::Magnetization() const {
    // The product is formed in long double, so N x N cannot overflow an int.
    return StoreDouble(
        CheckedDivide(static_cast<long double>(SpinSum()), static_cast<long double>(N) * N));
}

TSweepBranch TExploredLattice::Toward(double h) {
    const TSweepBranch branch = h < Applied ? TSweepBranch::Descending : TSweepBranch::Ascending;
    // Runs with Moving held by the caller. A branch is started only on a change of direction, or
    // on the first move, when Branch is still empty.
    if (Branch != branch) {
        Stable->StartBranch(branch);
        Branch = branch;
    }
    return branch;
}

long long TExploredLattice::Relax(double h) {
    const std::lock_guard lock(Moving);
    if (h == Applied) {
        return 0;
    }
    Toward(h);
    const long long reversed = Stable->MoveTo(h);
    Applied = h;
    return reversed;
}

std::vector<TExploredLattice::TStep> TExploredLattice::SweepTo(double h,
                                                               const std::atomic<bool>& stop) {
    const std::lock_guard lock(Moving);
    std::vector<TStep> steps;
    if (h == Applied) {
        return steps;
    }
    Toward(h);
    while (!stop) {
        const std::optional<double> next = Stable->NextInstability(h);
        if (!next) {
            // No spin turns on the rest of the way, so the field goes straight to h.
            Applied = h;
            break;
        }
        const long long size = Stable->MoveTo(*next);
        Applied = *next;
        if (size > 0) {
            steps.push_back({*next, size, Magnetization()});
        }
    }
    return steps;
}
