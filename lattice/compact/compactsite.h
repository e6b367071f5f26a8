// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

#include "fieldsign.h"

// A site of the runner's compact lattice. A visit needs the site's random field (a
// double), its spin, whether it is enhanced (its exchange constant is then the
// enhancement constant, otherwise 1) and the signs of its last two local fields, which
// one byte of flags holds; the exchange field follows from the neighbours' spins and
// constants (exchangesums.h). The values of the local and exchange fields themselves
// are read by no result of the runner.
namespace compact_site {

// The bytes a site takes: its random field and its flags, kept in two arrays so that the
// neighbours' flags a visit reads lie close together.
inline constexpr std::size_t SiteBytes = sizeof(double) + sizeof(std::uint8_t);

inline constexpr std::uint8_t SpinDown = 1u << 0;  // spin -1; +1 otherwise
inline constexpr std::uint8_t Enhanced = 1u << 1;  // exchange constant K; 1 otherwise
inline constexpr std::uint8_t TermBits = SpinDown | Enhanced;
inline constexpr int PrevSignShift = 2;   // TFieldSign of PrevLocalField
inline constexpr int LocalSignShift = 4;  // TFieldSign of LocalField
// The event-driven sweep's schedule holds a step for the site. Kept here so that a visit
// that finds the site without a step and leaves it without one need not touch its
// schedule word, which lies far from the flags of the sites around it.
inline constexpr std::uint8_t Scheduled = 1u << 6;
inline constexpr std::uint8_t SignBits = (3u << PrevSignShift) | (3u << LocalSignShift);

// A neighbour's term of the exchange field in two bits: its constant and its spin.
inline unsigned TermCode(std::uint8_t flags) {
    return flags & TermBits;
}

inline TFieldSign PrevSign(std::uint8_t flags) {
    return static_cast<TFieldSign>((flags >> PrevSignShift) & 3u);
}
inline TFieldSign LocalSign(std::uint8_t flags) {
    return static_cast<TFieldSign>((flags >> LocalSignShift) & 3u);
}
inline std::uint8_t WithSigns(std::uint8_t flags, TFieldSign prev, TFieldSign local) {
    return static_cast<std::uint8_t>((flags & ~SignBits) |
                                     (static_cast<unsigned>(prev) << PrevSignShift) |
                                     (static_cast<unsigned>(local) << LocalSignShift));
}

}  // namespace compact_site
