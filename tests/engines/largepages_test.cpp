// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#include "largepages.h"

namespace {

constexpr std::size_t LargePage = std::size_t{2} << 20;

// Each block is zero from its first byte to its last, holds what is written to every
// byte of it, and large ones start on a large page; the pieces cut off around an aligned
// block must not take any of it with them.
TEST(LargePages, BlocksAreZeroWritableAndAligned) {
    for (const std::size_t bytes : {std::size_t{0}, std::size_t{1}, LargePage - 1, LargePage,
                                    LargePage + 1, 5 * LargePage + 123}) {
        SCOPED_TRACE(bytes);
        auto* block = static_cast<unsigned char*>(AllocateLargePages(bytes));
        ASSERT_NE(block, nullptr);
        if (bytes >= LargePage) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % LargePage, 0u);
        }
        std::size_t nonzero = 0;
        for (std::size_t k = 0; k < bytes; ++k) {
            nonzero += block[k] != 0 ? 1 : 0;
        }
        EXPECT_EQ(nonzero, 0u);
        std::memset(block, 0xa5, bytes);
        if (bytes > 0) {
            EXPECT_EQ(block[bytes - 1], 0xa5);
        }
        FreeLargePages(block, bytes);
    }
}

// A vector on these pages keeps its values as it grows past a large page and is copied.
TEST(LargePages, VectorKeepsItsValuesAcrossGrowthAndCopies) {
    std::vector<std::uint64_t, TLargePageAllocator<std::uint64_t>> values;
    const std::size_t count = 3 * LargePage / sizeof(std::uint64_t) + 7;
    for (std::size_t k = 0; k < count; ++k) {
        values.push_back(k * 2654435761u);
    }
    const auto copy = values;
    ASSERT_EQ(copy.size(), count);
    for (std::size_t k = 0; k < count; k += 4099) {
        EXPECT_EQ(copy[k], k * 2654435761u);
    }
    EXPECT_EQ(copy.back(), (count - 1) * 2654435761u);
}

}  // namespace
