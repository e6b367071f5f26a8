// SPDX-License-Identifier: MIT
#include "environmentsites.h"

#include <algorithm>

#include "boundarycopy.h"

TEnvironmentSites::TEnvironmentSites(TCompactLattice& lattice, int n, TEdges edges)
    : Flags(lattice.Flags()),
      Fields(lattice.RandomFields()),
      N(n),
      StorageStride(static_cast<std::size_t>(lattice.Size())),
      RowFactor(~std::uint64_t{0} / StorageStride + 1),
      Periodic(edges == TEdges::Periodic) {
    const TExchangeSums& sums = lattice.Sums();
    // An entry's index holds its terms' codes, two bits each, the upper one set for an
    // enhanced neighbour.
    const auto number = [&](const auto& table, int kind, std::vector<std::uint8_t>& environments) {
        environments.reserve(table.size());
        for (std::size_t index = 0; index < table.size(); ++index) {
            int enhanced = 0;
            for (std::size_t code = index; code != 0; code >>= 2) {
                enhanced += (code & compact_site::Enhanced) != 0 ? 1 : 0;
            }
            const int group = kind * 5 + enhanced;
            environments.push_back(static_cast<std::uint8_t>(Number(table[index], group)));
        }
    };
    number(sums.Four, 0, FourEnvironment);
    if (!Periodic) {
        number(sums.Three, 1, ThreeEnvironment);
        number(sums.Two, 2, TwoEnvironment);
    }
}

// Equal values of one group are one environment: the two zeros give the same local fields'
// signs.
int TEnvironmentSites::Number(double value, int group) {
    int inGroup = 0;
    for (std::size_t e = 0; e < Values.size(); ++e) {
        if (EnvironmentGroups[e] == group) {
            if (Values[e] == value) {
                return static_cast<int>(e);
            }
            ++inGroup;
        }
    }
    if (inGroup == MaxInGroup || static_cast<int>(Values.size()) == MaxEnvironments) {
        Overflow = true;  // the dynamics cannot run on this lattice
        return 0;
    }
    const int environment = static_cast<int>(Values.size());
    Values.push_back(value);
    EnvironmentGroups.push_back(group);
    LocalNumber.push_back(static_cast<std::uint8_t>(inGroup));
    InGroup[group][inGroup] = static_cast<std::uint8_t>(environment);
    return environment;
}

void TEnvironmentSites::KeepGroups() {
    static_assert(Groups <= LocalBits >> LocalShift);
    ForEachEnvironment([&](std::size_t site, int environment) {
        Flags[site] = static_cast<std::uint8_t>((Flags[site] & ~LocalBits) |
                                                GroupOfEnvironment(environment) << LocalShift);
    });
}

void TEnvironmentSites::ClearMarks() {
    constexpr auto kept = static_cast<std::uint8_t>(compact_site::TermBits);
    ForEachSite([&](std::size_t site) { Flags[site] &= kept; });
}

// The table entry the neighbour rule takes, as TCompactLattice::ExchangeFieldWith looks it
// up; on the torus every site sums its four wrapped neighbours in an inner site's order.
int TEnvironmentSites::EdgeEnvironmentOf(std::size_t site) const {
    const std::size_t row = Row(site);
    const int i = static_cast<int>(row) + 1;
    const int j = static_cast<int>(site - row * StorageStride) + 1;
    if (Periodic) {
        return FourEnvironment[Code(i, Previous(j)) | Code(i, Next(j)) << 2 |
                               Code(Previous(i), j) << 4 | Code(Next(i), j) << 6];
    }
    const TSite source = CopySource(i, j, N);
    const int si = source.I;
    const int sj = source.J;
    if (si == 1 && sj == 1) {
        return TwoEnvironment[Code(1, 2) | Code(2, 1) << 2];
    }
    if (si == 1) {
        return ThreeEnvironment[Code(1, sj + 1) | Code(2, sj) << 2 | Code(1, sj - 1) << 4];
    }
    if (sj == 1) {
        return ThreeEnvironment[Code(si, 2) | Code(si + 1, 1) << 2 | Code(si - 1, 1) << 4];
    }
    return FourEnvironment[Code(si, sj - 1) | Code(si, sj + 1) << 2 | Code(si - 1, sj) << 4 |
                           Code(si + 1, sj) << 6];
}
