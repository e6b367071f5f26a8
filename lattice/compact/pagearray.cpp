// SPDX-License-Identifier: MIT
#include "pagearray.h"

#include <sys/mman.h>

#include <cstring>
#include <new>

namespace {

// Keeps one private anonymous mapping that reads as zero after each resize: a request for the size
// already held clears it in place, while another size unmaps it and maps afresh, which the kernel
// fills with zeros.
constexpr std::size_t HugePageBytes = std::size_t{2} << 20;

}  // namespace

TPageArray::~TPageArray() {
    Release();
}

void TPageArray::ResizeZeroed(std::size_t bytes) {
    if (bytes == Bytes && Pages != nullptr) {
        std::memset(Pages, 0, Bytes);
        return;
    }
    // Unmapping first keeps the old and new blocks from coexisting, and leaves the array empty if
    // mmap fails and bad_alloc is thrown.
    Release();
    if (bytes == 0) {
        return;
    }
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) {
        throw std::bad_alloc();
    }
    if (bytes >= HugePageBytes) {
        madvise(pages, bytes, MADV_HUGEPAGE);  // advice only: refused, it changes nothing
    }
    Pages = pages;
    Bytes = bytes;
}

void TPageArray::Release() {
    if (Pages != nullptr) {
        munmap(Pages, Bytes);
    }
    Pages = nullptr;
    Bytes = 0;
}
