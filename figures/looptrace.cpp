// SPDX-License-Identifier: MIT
#include "looptrace.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

namespace {

// A point's code: the field's change and how the magnetization follows, in one number of
// a prefixed code (below); the field's change by itself when it is too large for that
// (a varint); then, unless the spin sum changed as the code says, the magnetization's tag (a
// varint) and, when the tag is 0, its 8 raw bytes.
constexpr std::size_t MaxPointBytes = 24;

// How the magnetization follows a point's field change, in the two low bits of their
// number. Along an adiabatic branch most avalanches reverse one spin, and many reverse as
// many spins as the one before, so most points need no tag.
enum TFollow : unsigned {
    Tagged = 0,          // the tag follows
    SameChange = 1,      // the spin sum changed by as much as at the point before
    OneSpin = 2,         // it changed by 2, in the direction of the change before
    LargeFieldStep = 3,  // the field's change follows by itself, then the tag
};
constexpr std::uint64_t LargestJoinedFieldCode = (std::uint64_t{1} << 59) - 1;

// The first block holds BlockBytes / 2^8 bytes, the ninth and every later one BlockBytes.
constexpr std::size_t BlockDoublings = 8;
static_assert((TLoopTrace::BlockBytes >> BlockDoublings) >= MaxPointBytes);

// Spin sums beyond this are kept raw, so that a change of two sums and its tag stay within
// 64 bits.
constexpr long double MaxSpinSum = 0x1p61L;

constexpr std::uint64_t SignBit = std::uint64_t{1} << 63;

// The double's bits as an integer that grows with the double: -inf < ... < -0 < +0 < ... <
// +inf, NaNs beyond both ends.
std::uint64_t OrderedKey(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return (bits & SignBit) != 0 ? ~bits : bits | SignBit;
}

double FromOrderedKey(std::uint64_t key) {
    return std::bit_cast<double>((key & SignBit) != 0 ? key & ~SignBit : ~key);
}

// Small changes of either sign as small unsigned numbers: 0, -1, 1, -2, ... -> 0, 1, 2, 3, ...
std::uint64_t ZigZag(std::int64_t change) {
    return (static_cast<std::uint64_t>(change) << 1) ^ static_cast<std::uint64_t>(change >> 63);
}

std::int64_t FromZigZag(std::uint64_t code) {
    return static_cast<std::int64_t>((code >> 1) ^ (~(code & 1) + 1));
}

// Numbers below 2^61 in 1 to 8 bytes: the first byte holds the count of bytes that follow
// in its three low bits and the number's five lowest bits above them; the bytes that follow
// hold the rest, lowest first. (A field change of some 35 bits then takes 5 bytes with its
// two bits of magnetization, where a varint takes 6.)
std::uint8_t* PutPrefixed(std::uint8_t* out, std::uint64_t value) {
    const int bits = std::bit_width(value);
    const int following = bits <= 5 ? 0 : (bits - 5 + 7) / 8;
    *out++ = static_cast<std::uint8_t>(following | (value & 31) << 3);
    value >>= 5;
    for (int k = 0; k < following; ++k) {
        *out++ = static_cast<std::uint8_t>(value);
        value >>= 8;
    }
    return out;
}

std::uint64_t GetPrefixed(const std::uint8_t*& in) {
    const std::uint8_t first = *in++;
    const int following = first & 7;
    std::uint64_t value = first >> 3;
    for (int k = 0; k < following; ++k) {
        value |= static_cast<std::uint64_t>(*in++) << (5 + 8 * k);
    }
    return value;
}

std::uint8_t* PutVarint(std::uint8_t* out, std::uint64_t value) {
    while (value >= 0x80) {
        *out++ = static_cast<std::uint8_t>(value | 0x80);
        value >>= 7;
    }
    *out++ = static_cast<std::uint8_t>(value);
    return out;
}

std::uint64_t GetVarint(const std::uint8_t*& in) {
    std::uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
        const std::uint8_t byte = *in++;
        value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
        if (byte < 0x80) {
            return value;
        }
    }
}

// The magnetization as the sweep forms it from a spin sum: the quotient at extended
// precision, rounded once to double.
double MagnetizationOf(std::int64_t spinSum, std::int64_t sites) {
    return static_cast<double>(static_cast<long double>(spinSum) / static_cast<long double>(sites));
}

// std::nearbyint in the default rounding, without the library call (an adiabatic loop keeps
// a point per avalanche): below 2^62 the sum with 1.5 x 2^63 has a unit last place, so the
// addition rounds to an integer.
long double NearestInteger(long double x) {
    constexpr long double Shift = 0x1.8p63L;
    if (std::fabs(x) < 0x1p62L) {
        return (x + Shift) - Shift;
    }
    return std::nearbyint(x);
}

// The spin sum that gives exactly this magnetization's bits, if there is one the trace can
// keep. The candidate is checked by forming the magnetization from it again, so a value of
// any other form (-0.0, NaN, a mean) is never mistaken for one.
std::optional<std::int64_t> SpinSumOf(double magnetization, std::int64_t sites) {
    if (sites <= 0) {
        return std::nullopt;
    }
    const long double sum =
        NearestInteger(static_cast<long double>(magnetization) * static_cast<long double>(sites));
    if (!(std::fabs(sum) <= MaxSpinSum)) {
        return std::nullopt;
    }
    const auto spinSum = static_cast<std::int64_t>(sum);
    if (std::bit_cast<std::uint64_t>(MagnetizationOf(spinSum, sites)) !=
        std::bit_cast<std::uint64_t>(magnetization)) {
        return std::nullopt;
    }
    return spinSum;
}

}  // namespace

TLoopTrace::TLoopTrace(std::int64_t sites) : SiteCount(sites > 0 ? sites : 0) {}

TLoopTrace::TLoopTrace(std::initializer_list<TLoopPoint> points) {
    for (const TLoopPoint& point : points) {
        push_back(point);
    }
}

TLoopTrace::TLoopTrace(const TLoopTrace& other)
    : Count(other.Count),
      SiteCount(other.SiteCount),
      Last(other.Last),
      LastFieldKey(other.LastFieldKey),
      LastSpinSum(other.LastSpinSum),
      LastSpinChange(other.LastSpinChange) {
    Blocks.reserve(other.Blocks.size());
    for (const TBlock& block : other.Blocks) {
        TBlock& copy = Blocks.emplace_back();
        copy.Bytes = std::make_unique_for_overwrite<std::uint8_t[]>(block.Size);
        std::memcpy(copy.Bytes.get(), block.Bytes.get(), block.Size);
        copy.Size = block.Size;
        copy.Capacity = block.Size;
    }
}

TLoopTrace& TLoopTrace::operator=(const TLoopTrace& other) {
    if (this != &other) {
        TLoopTrace copy(other);
        Swap(copy);
    }
    return *this;
}

TLoopTrace::TLoopTrace(TLoopTrace&& other) noexcept {
    Swap(other);
}

TLoopTrace& TLoopTrace::operator=(TLoopTrace&& other) noexcept {
    TLoopTrace taken;
    taken.Swap(other);
    Swap(taken);
    return *this;
}

void TLoopTrace::Swap(TLoopTrace& other) noexcept {
    std::swap(Blocks, other.Blocks);
    std::swap(Count, other.Count);
    std::swap(SiteCount, other.SiteCount);
    std::swap(Last, other.Last);
    std::swap(LastFieldKey, other.LastFieldKey);
    std::swap(LastSpinSum, other.LastSpinSum);
    std::swap(LastSpinChange, other.LastSpinChange);
}

void TLoopTrace::push_back(const TLoopPoint& point) {
    // A block is filled while a point's longest code fits and never grows: a copied
    // trace's blocks hold only their bytes, so the copy starts a new block rather than
    // reallocate one. The first blocks are small, doubling up to the full size, so that a
    // short branch takes little more than its bytes.
    if (Blocks.empty() || Blocks.back().Capacity - Blocks.back().Size < MaxPointBytes) {
        const std::size_t doublings = std::min<std::size_t>(Blocks.size(), BlockDoublings);
        TBlock& block = Blocks.emplace_back();
        block.Capacity = BlockBytes >> (BlockDoublings - doublings);
        block.Bytes = std::make_unique_for_overwrite<std::uint8_t[]>(block.Capacity);
    }
    TBlock& block = Blocks.back();
    std::uint8_t* const code = block.Bytes.get() + block.Size;
    const std::uint64_t fieldKey = OrderedKey(point.Field);
    const std::uint64_t fieldCode = ZigZag(static_cast<std::int64_t>(fieldKey - LastFieldKey));
    const std::optional<std::int64_t> spinSum = SpinSumOf(point.Magnetization, SiteCount);
    const std::int64_t change = spinSum ? *spinSum - LastSpinSum : 0;
    TFollow follow = Tagged;
    if (spinSum && change == LastSpinChange) {
        follow = SameChange;
    } else if (spinSum && LastSpinChange != 0 && change == (LastSpinChange > 0 ? 2 : -2)) {
        follow = OneSpin;
    }
    std::uint8_t* end = code;
    if (fieldCode <= LargestJoinedFieldCode) {
        end = PutPrefixed(end, fieldCode << 2 | follow);
    } else {
        end = PutPrefixed(end, LargeFieldStep);
        end = PutVarint(end, fieldCode);
        follow = Tagged;
    }
    if (follow == Tagged) {
        if (spinSum) {
            end = PutVarint(end, ZigZag(change) + 1);
        } else {
            *end++ = 0;
            std::memcpy(end, &point.Magnetization, sizeof(double));
            end += sizeof(double);
        }
    }
    if (spinSum) {
        LastSpinSum = *spinSum;
        LastSpinChange = change;
    }
    block.Size += static_cast<std::size_t>(end - code);
    LastFieldKey = fieldKey;
    Last = point;
    ++Count;
}

TLoopPoint TLoopTrace::front() const {
    return *begin();
}

TLoopTrace::TIterator TLoopTrace::begin() const {
    return TIterator(this, 0);
}

TLoopTrace::TIterator TLoopTrace::end() const {
    return TIterator(this, Count);
}

std::size_t TLoopTrace::HeldBytes() const {
    std::size_t bytes = 0;
    for (const TBlock& block : Blocks) {
        bytes += block.Capacity;
    }
    return bytes;
}

std::size_t TLoopTrace::CodeBytes() const {
    std::size_t bytes = 0;
    for (const TBlock& block : Blocks) {
        bytes += block.Size;
    }
    return bytes;
}

bool operator==(const TLoopTrace& a, const TLoopTrace& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (auto p = a.begin(), q = b.begin(); p != a.end(); ++p, ++q) {
        if (!(*p == *q)) {
            return false;
        }
    }
    return true;
}

TLoopTrace::TIterator::TIterator(const TLoopTrace* trace, std::size_t index)
    : Trace(trace), Index(index) {
    if (Index < Trace->Count) {
        Decode();
    }
}

TLoopTrace::TIterator& TLoopTrace::TIterator::operator++() {
    if (++Index < Trace->Count) {
        Decode();
    }
    return *this;
}

void TLoopTrace::TIterator::Decode() {
    if (Offset == Trace->Blocks[Block].Size) {
        ++Block;
        Offset = 0;
    }
    const std::uint8_t* const start = Trace->Blocks[Block].Bytes.get();
    const std::uint8_t* in = start + Offset;
    const std::uint64_t joined = GetPrefixed(in);
    auto follow = static_cast<TFollow>(joined & 3);
    std::uint64_t fieldCode = joined >> 2;
    if (follow == LargeFieldStep) {
        fieldCode = GetVarint(in);
        follow = Tagged;
    }
    FieldKey += static_cast<std::uint64_t>(FromZigZag(fieldCode));
    Point.Field = FromOrderedKey(FieldKey);
    if (follow == OneSpin) {
        SpinChange = SpinChange > 0 ? 2 : -2;
    }
    if (follow != Tagged) {
        SpinSum += SpinChange;
        Point.Magnetization = MagnetizationOf(SpinSum, Trace->SiteCount);
    } else if (const std::uint64_t tag = GetVarint(in); tag != 0) {
        SpinChange = FromZigZag(tag - 1);
        SpinSum += SpinChange;
        Point.Magnetization = MagnetizationOf(SpinSum, Trace->SiteCount);
    } else {
        std::memcpy(&Point.Magnetization, in, sizeof(double));
        in += sizeof(double);
    }
    Offset = static_cast<std::size_t>(in - start);
}
