// SPDX-License-Identifier: MIT
#pragma once

// How large an applied field the lattice can take. A site's local field is
// L = E + h + H: E + h rounded to extended precision, H added, the sum rounded to
// extended and stored as a double. Rounding to nearest is monotone and keeps the sign
// of a nonzero sum (every term is a multiple of the smallest double, so no nonzero sum
// rounds to zero): the sign of L is that of (E + h) + H for every H, however large, and
// a field that swamps E + h makes every spin follow it, as it must. The sign test needs
// no bound; what can fail is the store: L beyond the double range is an overflow. With |E + h| <= B
// on every site, |L| <= B + |H| rounded the same way, so a field is safe exactly when that stored
// sum is finite.

// A bound B on |E + h| over every site and spin state of a lattice whose enhanced
// sites have the exchange constant `enhancement` (as the exchange command stores it,
// rounded to a double; the others have 1) and whose random fields have the deviation
// `standardDeviation`:
// - E sums at most four terms J x S with |J| <= max(1, |K|) and S = +-1, so
//   |E| <= 4 max(1, |K|), exactly, since rounding is monotone and 2, 3 and 4 times a
//   double are exact in extended precision;
// - h = u sqrt(-2 ln(s) / s) x SD with u^2 <= s = u^2 + v^2 (the polar method), where u
//   and v are multiples of 2^-31 and s > 0, so |u| / sqrt(s) <= 1 and
//   |h| <= sqrt(-2 ln 2^-62) |SD| = 9.28 |SD| < 10 |SD|.
// B = 4 max(1, |K|) + 10 |SD|, rounded to extended precision.
long double LocalFieldBound(long double enhancement, long double standardDeviation);

// Whether the applied field `field` keeps every local field of a lattice with the
// bound B within the double range.
bool FieldFitsLattice(double field, long double localFieldBound);
