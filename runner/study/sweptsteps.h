// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>

// The field steps swept by every realization of this process so far: the progress of
// realizations too large to finish between two progress lines.
std::atomic<long long>& SweptFieldSteps();
