// SPDX-License-Identifier: MIT
// Every power of ten the text conversion uses is the extended value nearest to 10^k,
// checked against the exact integer: |P - 10^k| <= half an ulp of P, ties to even.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "extendedbits.h"
#include "powersoften.h"

namespace {

// A non-negative integer, little-endian in base 2^32.
class BigInteger {
public:
    explicit BigInteger(std::uint64_t value) {
        words_ = {static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)};
        Trim();
    }

    void MultiplyBy(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& word : words_) {
            const std::uint64_t product = std::uint64_t{word} * factor + carry;
            word = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) {
            words_.push_back(static_cast<std::uint32_t>(carry));
        }
    }

    void Add(const BigInteger& other) {
        words_.resize(std::max(words_.size(), other.words_.size()) + 1, 0U);
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < words_.size(); ++i) {
            const std::uint64_t sum =
                std::uint64_t{words_[i]} + (i < other.words_.size() ? other.words_[i] : 0U) + carry;
            words_[i] = static_cast<std::uint32_t>(sum);
            carry = sum >> 32;
        }
        Trim();
    }

    void ShiftLeft(int bits) {
        for (; bits >= 32; bits -= 32) {
            words_.insert(words_.begin(), 0U);
        }
        for (; bits > 0; --bits) {
            MultiplyBy(2);
        }
        Trim();
    }

    friend int Compare(const BigInteger& a, const BigInteger& b) {
        if (a.words_.size() != b.words_.size()) {
            return a.words_.size() < b.words_.size() ? -1 : 1;
        }
        for (std::size_t i = a.words_.size(); i-- > 0;) {
            if (a.words_[i] != b.words_[i]) {
                return a.words_[i] < b.words_[i] ? -1 : 1;
            }
        }
        return 0;
    }

private:
    void Trim() {
        while (words_.size() > 1 && words_.back() == 0) {
            words_.pop_back();
        }
    }
    std::vector<std::uint32_t> words_;
};

// 2 * |value - 10^k| <= ulp, with value = M * 2^scale and the ulp 2^scale: checked as
// 2M * 2^scale - 2^scale <= 2 * 10^k <= 2M * 2^scale + 2^scale, both sides multiplied by
// 2^-scale where scale is negative so that everything stays an integer. On a tie the
// significand must be even.
TEST(PowersOfTen, EveryPowerIsTheNearestExtendedValue) {
    BigInteger power(1);  // 10^k
    for (int k = 0; k <= LargestFinitePowerOfTen; ++k) {
        const ExtendedParts parts = PartsOf(NearestPowerOfTen(k));
        ASSERT_EQ(parts.significand >> 63, 1U) << k;
        const int scale = (parts.signAndBiasedExponent & 0x7FFF) - 16383 - 63;

        BigInteger twiceExact = power;
        twiceExact.MultiplyBy(2);
        BigInteger twiceValue(parts.significand);
        twiceValue.MultiplyBy(2);
        BigInteger ulp(1);
        if (scale >= 0) {
            twiceValue.ShiftLeft(scale);
            ulp.ShiftLeft(scale);
        } else {
            twiceExact.ShiftLeft(-scale);
        }
        BigInteger upper = twiceValue;
        upper.Add(ulp);
        BigInteger exactPlusUlp = twiceExact;
        exactPlusUlp.Add(ulp);
        const int againstUpper = Compare(twiceExact, upper);
        const int againstLower = Compare(exactPlusUlp, twiceValue);
        EXPECT_LE(againstUpper, 0) << "10^" << k << " is more than half an ulp above";
        EXPECT_GE(againstLower, 0) << "10^" << k << " is more than half an ulp below";
        if (againstUpper == 0 || againstLower == 0) {
            EXPECT_EQ(parts.significand % 2, 0U) << "tie at 10^" << k << " not to even";
        }
        power.MultiplyBy(10);
    }
}

TEST(PowersOfTen, ExactUpTo27) {
    long double exact = 1.0L;
    for (int k = 0; k <= 27; ++k) {
        EXPECT_EQ(NearestPowerOfTen(k), exact) << k;
        exact *= 10.0L;
    }
}

}  // namespace
