// SPDX-License-Identifier: MIT
#include "pagearray.h"

#include <cstring>

#include "largepages.h"

// Owns one zeroed block together with the size needed to free it.
TPageArray::~TPageArray() {
    Release();
}

void TPageArray::ResizeZeroed(std::size_t bytes) {
    if (bytes == Bytes && Pages != nullptr) {
        std::memset(Pages, 0, Bytes);
        return;
    }
    // Freed first, so two blocks are never held and a throw leaves the array empty.
    Release();
    if (bytes == 0) {
        return;
    }
    Pages = AllocateLargePages(bytes);
    Bytes = bytes;
}

void TPageArray::Release() {
    FreeLargePages(Pages, Bytes);
    Pages = nullptr;
    Bytes = 0;
}
