// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

#include "checkedarith.h"
#include "dynamicsoptions.h"
#include "latticestate.h"
#include "neighboursum.h"
#include "sitereaders.h"

// The lattice as the zero-temperature dynamics see it: sites numbered k = 0 .. n^2 - 1
// in sweep order, and each site's local field L = E + h + H formed exactly as the
// window's "Run" forms it: the exchange field E by the one neighbour rule, rounded to
// double, then E + h + H added in this order at extended precision and stored as a
// double. With periodic edges E sums the four wrapped neighbours in the order of an
// interior site (previous in row, next in row, previous row, next row).
class TFieldLattice {
public:
    TFieldLattice(TLatticeState& state, int n, TEdges edges) : S(state), N(n), Edges(edges) {}

    int Size() const { return N; }
    int Sites() const { return N * N; }
    TEdges EdgeRule() const { return Edges; }
    TLatticeState& State() { return S; }

    int Row(int k) const { return k / N + 1; }
    int Column(int k) const { return k % N + 1; }
    int SiteOf(int i, int j) const { return (i - 1) * N + (j - 1); }

    double& Spin(int k) { return S.Spin.Values[MapIndex(k)]; }
    double Spin(int k) const { return S.Spin.Values[MapIndex(k)]; }

    double ExchangeField(int k) const {
        const int i = Row(k), j = Column(k);
        if (Edges == TEdges::Copied) {
            return ExchangeFieldAt(S, i, j, N);
        }
        const auto term = [&](int ni, int nj) {
            return static_cast<long double>(S.Exchange(ni, nj)) * S.Spin(ni, nj);
        };
        return StoreDouble(term(i, Previous(j)) + term(i, Next(j)) + term(Previous(i), j) +
                           term(Next(i), j));
    }

    // E + h at extended precision: L = E + h + H rounded to double.
    long double Bias(int k) const {
        return static_cast<long double>(ExchangeField(k)) + S.RandomField.Values[MapIndex(k)];
    }
    static double LocalField(long double bias, double h) { return StoreDouble(bias + h); }
    double LocalField(int k, double h) const { return LocalField(Bias(k), h); }

    // A spin is unstable when it points against its local field.
    bool Unstable(int k, double h) const {
        const double local = LocalField(k, h);
        const double spin = Spin(k);
        return (spin > 0.0 && local < 0.0) || (spin < 0.0 && local > 0.0);
    }

    // Calls reader(r) for every site whose exchange field has a term of site k's spin.
    template <typename Reader>
    void ForEachReader(int k, Reader&& reader) const {
        const int i = Row(k), j = Column(k);
        if (Edges == TEdges::Copied) {
            ::ForEachReader(i, j, N, [&](int ri, int rj) { reader(SiteOf(ri, rj)); });
            return;
        }
        reader(SiteOf(i, Previous(j)));
        reader(SiteOf(i, Next(j)));
        reader(SiteOf(Previous(i), j));
        reader(SiteOf(Next(i), j));
    }

private:
    std::size_t MapIndex(int k) const { return S.Spin.Index(Row(k), Column(k)); }
    int Previous(int i) const { return i == 1 ? N : i - 1; }
    int Next(int i) const { return i == N ? 1 : i + 1; }

    TLatticeState& S;
    int N;
    TEdges Edges;
};
