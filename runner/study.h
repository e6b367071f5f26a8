// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "headlessport.h"
#include "runparameters.h"

struct TStudy {
    TRunParameters Parameters;
    std::uint32_t Seed = 0;
    long long Realizations = 1;
    int Threads = 1;
    bool KeepMapsOfFirst = false;  // whole-lattice maps of realization 0
};

// The first realization (in realization order) whose command failed.
struct TRealizationFailure {
    long long Realization = 0;
    std::uint32_t Seed = 0;
    std::string Message;
};

struct TStudyOutcome {
    std::vector<TRealizationResult> Results;  // in realization order, when all succeeded
    std::optional<TRealizationFailure> Failure;
    bool Stopped = false;  // asked to stop before all realizations were done
};

// Runs the realizations on the study's threads; every realization is independent and
// results are kept by index, so the outcome does not depend on the thread count.
// `progress(done)` is called from the calling thread now and then while they run.
TStudyOutcome RunStudy(const TStudy& study, const std::atomic<bool>* stopRequested,
                       const std::function<void(long long done)>& progress);
