// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

#include "looppoint.h"

// The points of one loop branch, kept compactly and read back bit for bit (every double,
// -0.0 and NaN payloads included). A point costs a few bytes instead of sixteen:
// - the field as the change of its bits, mapped to an ordered integer (neighbouring doubles
//   are neighbouring integers), from the previous point's: small along a branch whose
//   fields move a little at a time;
// - the magnetization, when it is spinSum / sites formed as the sweep forms it, as the
//   change of the integer spin sum; any other value as its 8 raw bytes.
// The bytes fill blocks that never grow, so the trace never reallocates what it holds and
// a long branch grows without a copy of itself.
class TLoopTrace {
public:
    class TIterator;
    using value_type = TLoopPoint;
    using const_iterator = TIterator;
    using iterator = TIterator;

    // Magnetizations are kept as raw doubles.
    TLoopTrace() = default;
    // Magnetizations of the form spinSum / sites (both at extended precision, the quotient
    // rounded to double) are kept as spin sums. `sites` <= 0 keeps them raw.
    explicit TLoopTrace(std::int64_t sites);
    TLoopTrace(std::initializer_list<TLoopPoint> points);
    TLoopTrace(const TLoopTrace& other);
    TLoopTrace& operator=(const TLoopTrace& other);
    // A trace moved from is empty, with raw magnetizations.
    TLoopTrace(TLoopTrace&& other) noexcept;
    TLoopTrace& operator=(TLoopTrace&& other) noexcept;

    void push_back(const TLoopPoint& point);

    std::size_t size() const { return Count; }
    bool empty() const { return Count == 0; }
    TLoopPoint front() const;
    TLoopPoint back() const { return Last; }
    TIterator begin() const;
    TIterator end() const;

    std::int64_t Sites() const { return SiteCount; }
    // The bytes the points take (whole blocks: what the trace holds in memory).
    std::size_t HeldBytes() const;
    // The bytes the points' codes take.
    std::size_t CodeBytes() const;

    // The same points in the same order, compared as TLoopPoint compares them.
    friend bool operator==(const TLoopTrace& a, const TLoopTrace& b);

    // The size of a long trace's blocks.
    static constexpr std::size_t BlockBytes = 64 * 1024;

private:
    friend class TIterator;
    // Codes are written straight into a block, which is left for a new one when a point's
    // longest code may no longer fit.
    struct TBlock {
        std::unique_ptr<std::uint8_t[]> Bytes;
        std::size_t Size = 0;
        std::size_t Capacity = 0;
    };

    void Swap(TLoopTrace& other) noexcept;

    std::vector<TBlock> Blocks;
    std::size_t Count = 0;
    std::int64_t SiteCount = 0;
    // What the next point's code is the change from.
    TLoopPoint Last;
    std::uint64_t LastFieldKey = 0;
    std::int64_t LastSpinSum = 0;
    std::int64_t LastSpinChange = 0;
};

// Reads the points in order, decoding each once.
class TLoopTrace::TIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = TLoopPoint;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = TLoopPoint;

    TIterator() = default;

    TLoopPoint operator*() const { return Point; }
    TIterator& operator++();
    TIterator operator++(int) {
        TIterator before = *this;
        ++*this;
        return before;
    }
    friend bool operator==(const TIterator& a, const TIterator& b) { return a.Index == b.Index; }

private:
    friend class TLoopTrace;
    TIterator(const TLoopTrace* trace, std::size_t index);
    void Decode();

    const TLoopTrace* Trace = nullptr;
    std::size_t Index = 0;
    std::size_t Block = 0;
    std::size_t Offset = 0;
    std::uint64_t FieldKey = 0;
    std::int64_t SpinSum = 0;
    std::int64_t SpinChange = 0;
    TLoopPoint Point;
};

static_assert(std::forward_iterator<TLoopTrace::TIterator>);
