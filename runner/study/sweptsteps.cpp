// SPDX-License-Identifier: MIT
#include "sweptsteps.h"

std::atomic<long long>& SweptFieldSteps() {
    // Created on the first call and shared by all threads.
    static std::atomic<long long> steps{0};
    return steps;
}
