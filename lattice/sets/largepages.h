// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <new>

// Memory for the large arrays that sweeps read at random places. Blocks of 2 MB and
// more come straight from the system's pages, aligned to 2 MB and asked for as 2 MB
// pages, so that a visit far from the last one costs one cache miss rather than a miss
// of the address translation as well; smaller blocks come from the heap.
void* AllocateLargePages(std::size_t bytes);  // throws std::bad_alloc when refused
void FreeLargePages(void* pages, std::size_t bytes) noexcept;

// The same for the elements of a std::vector.
template <typename T>
struct TLargePageAllocator {
    using value_type = T;

    TLargePageAllocator() = default;
    template <typename U>
    TLargePageAllocator(const TLargePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(AllocateLargePages(count * sizeof(T)));
    }
    void deallocate(T* pages, std::size_t count) noexcept {
        FreeLargePages(pages, count * sizeof(T));
    }

    template <typename U>
    bool operator==(const TLargePageAllocator<U>&) const noexcept {
        return true;
    }
};
