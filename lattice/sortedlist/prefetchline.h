// SPDX-License-Identifier: MIT
#pragma once

// Asks the processor to bring the cache line holding `address` closer. The empty statement
// after the hint keeps the compiler from taking a function of hints alone for one without
// effect: it would drop its calls, inlined or not.
inline void PrefetchLine(const void* address) {
    __builtin_prefetch(address);
    asm volatile("" : : "r"(address));
}
