// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "scanjob.h"

// How a job fits this process's memory: the realizations it may run at once (at most
// `requestedThreads`), or, when not even one fits, why (one line naming the options).
struct TMemoryPlan {
    int Threads = 0;
    std::string Refusal;
};

// `keepsResults`: this process (rank 0) keeps every realization's result until the
// files and summary are written, more of it when `withFiles`.
TMemoryPlan PlanMemory(const TScanJob& job, int requestedThreads, bool keepsResults,
                       bool withFiles);
