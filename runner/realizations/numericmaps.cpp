// SPDX-License-Identifier: MIT
#include "numericmaps.h"

#include <cmath>
#include <set>

#include "runparameters.h"
#include "textconversion.h"

// Copies lattice blocks into flat vectors and turns the text of --snapshots into checked requests.
// The two copiers index the site maps from 1, so site (i, j) lands at entry (i - 1) * n + (j - 1).
// Requests are judged in two stages: ParseSnapshotRequests looks at the text alone and answers a
// bad one with an empty optional, while CheckSnapshotsFit needs the point's parameters and the
// loop count, and throws.
std::vector<double> BlockValues(const TSiteMap& map, int n) {
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            values.push_back(map(i, j));
        }
    }
    return values;
}

std::vector<std::int8_t> SpinEntries(const TSiteMap& spins, int n) {
    std::vector<std::int8_t> entries;
    entries.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            entries.push_back(SpinEntry(spins(i, j)));
        }
    }
    return entries;
}

std::optional<std::vector<TSnapshotRequest>> ParseSnapshotRequests(const std::string& text) {
    std::vector<TSnapshotRequest> requests;
    std::set<std::string> names;
    std::size_t start = 0;
    // Each pass takes one item, and one bad item discards the whole list. An empty text or a
    // trailing comma is refused too: after "down:0," the next start is 7, the text's length, so
    // the last item is empty and has no colon.
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string item =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Only the first colon splits the item. A second one stays in the field's text, where the
        // character test refuses it: "up:1:2" leaves "1:2".
        const std::size_t colon = item.find(':');
        if (colon == std::string::npos) {
            return std::nullopt;
        }
        const std::string branch = item.substr(0, colon);
        TSnapshotRequest request;
        request.Text = item.substr(colon + 1);
        if (branch == "down") {
            request.Branch = TSweepBranch::Descending;
        } else if (branch == "up") {
            request.Branch = TSweepBranch::Ascending;
        } else {
            return std::nullopt;
        }
        // The text names files: digits, signs, the point and exponents only.
        if (request.Text.empty() ||
            request.Text.find_first_not_of("0123456789+-.eE") != std::string::npos) {
            return std::nullopt;
        }
        const std::optional<long double> field = TextToReal(ToUtf32(request.Text), U'.');
        // A NaN must stop here, since it would pass both comparisons in CheckSnapshotsFit.
        // Duplicates are found by name, not by value: "down:1,down:1.0" gives the names down-1 and
        // down-1.0 and is accepted, as the two write different files.
        if (!field || !std::isfinite(*field) || !names.insert(request.Name()).second) {
            return std::nullopt;
        }
        request.Field = *field;
        requests.push_back(request);
        if (comma == std::string::npos) {
            return requests;
        }
        start = comma + 1;
    }
}

void CheckSnapshotsFit(const std::vector<TSnapshotRequest>& requests, const TRunParameters& point,
                       const TDynamicsOptions& dynamics) {
    if (!requests.empty() && dynamics.Loops > 1) {
        throw TInputError{
            "--snapshots: the spins are taken in a single loop: drop --snapshots, "
            "or --loops."};
    }
    const long double h0 = point.Values[ParameterIndex(TParameter::InitialField)];
    const long double hmin = point.Values[ParameterIndex(TParameter::MinimumField)];
    for (const TSnapshotRequest& request : requests) {
        // Both ends belong to the loop: with H0 = 2 and Hmin = -2 a request at 2 passes and one at
        // 2.5 is refused.
        if (request.Field > h0 || request.Field < hmin) {
            throw TInputError{"--snapshots: the field of '" + request.Name() +
                              "' lies outside the loop, which sweeps from " +
                              point.Text(TParameter::InitialField) + " to " +
                              point.Text(TParameter::MinimumField) +
                              ": give fields from --hmin to --h0."};
        }
    }
}
