// SPDX-License-Identifier: MIT
#include "largepages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

// Hands out zeroed blocks by one of two routes, chosen by size alone: the heap below 2 MB, an
// anonymous mapping from there on. The route is not recorded, so a block must be freed with the
// byte count it was allocated with.
constexpr std::size_t LargePageBytes = std::size_t{2} << 20;

}  // namespace

void* AllocateLargePages(std::size_t bytes) {
    if (bytes < LargePageBytes) {
        void* block = std::calloc(bytes == 0 ? 1 : bytes, 1);
        if (block == nullptr) {
            throw std::bad_alloc();
        }
        return block;
    }
    // Mapped one large page longer than asked, so that an aligned start can be cut out;
    // the pieces before and after it are given back.
    if (bytes > SIZE_MAX - LargePageBytes) {
        throw std::bad_alloc();
    }
    const std::size_t mapped = bytes + LargePageBytes;
    void* pages = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto start = reinterpret_cast<std::uintptr_t>(pages);
    // For 3 MB mapped at 5 MB, the mapping ends at 10 MB and the block takes 6 to 9 MB; 1 MB goes
    // back on each side.
    const std::uintptr_t aligned = (start + LargePageBytes - 1) & ~(LargePageBytes - 1);
    if (aligned > start) {
        munmap(pages, aligned - start);
    }
    const std::uintptr_t end = aligned + bytes;
    const std::uintptr_t mappedEnd = start + mapped;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // munmap takes only page-aligned addresses, so the page holding the block's last bytes is kept
    // whole.
    const std::uintptr_t pageEnd = (end + page - 1) / page * page;
    if (mappedEnd > pageEnd) {
        munmap(reinterpret_cast<void*>(pageEnd), mappedEnd - pageEnd);
    }
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);  // advice only
    return reinterpret_cast<void*>(aligned);
}

void FreeLargePages(void* pages, std::size_t bytes) noexcept {
    if (pages == nullptr) {
        return;
    }
    if (bytes < LargePageBytes) {
        std::free(pages);
        return;
    }
    munmap(pages, bytes);
}
