// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

// A zero-filled array of trivially copyable values, in 2 MB pages when it is large
// (largepages.h), so that a sweep over a lattice of gigabytes is not slowed by misses of
// the address translation. Resizing keeps nothing.
class TPageArray {
public:
    TPageArray() = default;
    TPageArray(const TPageArray&) = delete;
    TPageArray& operator=(const TPageArray&) = delete;
    ~TPageArray();

    // At least `bytes` of zeros; reuses the pages held when they are the same size,
    // after zeroing them. Throws std::bad_alloc when the system refuses.
    void ResizeZeroed(std::size_t bytes);
    void* Data() const { return Pages; }

private:
    void Release();

    void* Pages = nullptr;
    std::size_t Bytes = 0;
};
