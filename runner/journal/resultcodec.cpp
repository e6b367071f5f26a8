// SPDX-License-Identifier: MIT
#include "resultcodec.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "bytecoding.h"
#include "protocolcodec.h"

namespace {

// Encodes one realization's result as a run of untagged values and decodes it by reading them in
// the same order. The figures, both branches, the maps, the research figures and the snapshots are
// written even when empty; the dynamics part and the protocol curves follow when there is
// something to keep. The decoder learns whether they are there by asking if bytes remain, so they
// must stay last and in this order. This list sets the order of the maps for both directions, and
// changing it would make stored results decode wrongly.
constexpr TMapPanel Panels[] = {TMapPanel::Lee, TMapPanel::Energy, TMapPanel::HMin,
                                TMapPanel::HMax};

// A branch travels as 16 bytes a point, whatever its trace keeps.
void PutLoop(std::string& bytes, const TLoopTrace& branch) {
    Put(bytes, static_cast<std::uint64_t>(branch.size()));
    for (const TLoopSample sample : branch) {
        Put(bytes, sample.Field);
        Put(bytes, sample.Magnetization);
    }
}

// Points are added one at a time and no room is reserved from the count, so a damaged count ends
// in the reader's exception when the bytes run out, not in a huge allocation.
TLoopTrace GetLoop(TReader& reader) {
    const auto count = reader.Get<std::uint64_t>();
    TLoopTrace branch;
    for (std::uint64_t k = 0; k < count; ++k) {
        const auto field = reader.Get<double>();
        branch.push_back({field, reader.Get<double>()});
    }
    return branch;
}

// The spin maps are rebuilt from spins, as the commands report them; the exchange maps
// from their coloured sites, of which the exchange command leaves none uncoloured.
void GetMap(TReader& reader, TWholeMaps& maps, TMapPanel panel) {
    const auto n = reader.Get<std::int32_t>();
    const std::size_t cells = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    const auto* colours = reinterpret_cast<const std::uint8_t*>(reader.Take(cells));
    // An empty map is just its size of 0, with no cells after it, and leaves the maps as they
    // were.
    if (n == 0) {
        return;
    }
    if (panel == TMapPanel::HMin || panel == TMapPanel::HMax) {
        TSiteMap spins(n);
        for (std::size_t k = 0; k < cells; ++k) {
            // A cell byte holds the colour's value plus one, with 0 for an uncoloured cell, which
            // becomes -1 here. Black turns into spin 1, Yellow into -1 and anything else into 0.
            const int colour = colours[k] - 1;
            spins.Values[k] = colour == static_cast<int>(TCellColour::Black)    ? 1.0
                              : colour == static_cast<int>(TCellColour::Yellow) ? -1.0
                                                                                : 0.0;
        }
        // The HMin map is rebuilt from the descending branch and HMax from the ascending one.
        maps.TakeSpins(
            panel == TMapPanel::HMin ? TSweepBranch::Descending : TSweepBranch::Ascending, spins,
            n);
        return;
    }
    // Colour is called with rows and columns counted from 1, while the bytes run row by row from
    // 0: with n = 3, row 2 and column 1 are at index 3.
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            const std::uint8_t cell =
                colours[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(n) + (j - 1)];
            if (cell != 0) {
                maps.Colour(panel, i, j, n, static_cast<TCellColour>(cell - 1));
            }
        }
    }
}

// Takes 9 bytes whether or not there is a value. The flag byte is what tells an empty figure from
// a real 0.0.
void PutOptional(std::string& bytes, const std::optional<double>& value) {
    Put(bytes, static_cast<std::uint8_t>(value.has_value()));
    Put(bytes, value.value_or(0.0));
}

std::optional<double> GetOptional(TReader& reader) {
    const bool written = reader.Get<std::uint8_t>() != 0;
    // Read even when the flag says there is no value, because the 8 bytes are there and the reader
    // must get past them.
    const auto value = reader.Get<double>();
    return written ? std::optional<double>(value) : std::nullopt;
}

// No count is written: GetFigures reads as many figures as a fresh result has, so adding or
// removing one shifts the meaning of the bytes that follow in stored results.
void PutFigures(std::string& bytes, const TRealizationResult& result) {
    for (const std::optional<double>& figure : result.Figures) {
        Put(bytes, static_cast<std::uint8_t>(figure.has_value()));
        Put(bytes, figure.value_or(0.0));
    }
}

void GetFigures(TReader& reader, TRealizationResult& result) {
    for (std::optional<double>& figure : result.Figures) {
        const bool written = reader.Get<std::uint8_t>() != 0;
        // Read before the flag is looked at, to keep the reader in step; an unwritten figure stays
        // as the fresh result had it.
        const auto value = reader.Get<double>();
        if (written) {
            figure = value;
        }
    }
}

// What only the research dynamics leave: later loops and avalanches. A result of the
// window's dynamics has none, and its bytes end before this part.
bool HasDynamicsPart(const TRealizationResult& result) {
    return !result.LaterLoops.empty() || !result.Avalanches.empty() ||
           !result.AvalancheTally.Empty();
}

void PutDynamicsPart(std::string& bytes, const TRealizationResult& result) {
    // Of each later loop the figures and the two branches go here; its research figures come at
    // the end of this part.
    Put(bytes, static_cast<std::uint64_t>(result.LaterLoops.size()));
    for (const TRealizationResult& loop : result.LaterLoops) {
        PutFigures(bytes, loop);
        PutLoop(bytes, loop.Down);
        PutLoop(bytes, loop.Up);
    }
    Put(bytes, static_cast<std::uint64_t>(result.Avalanches.size()));
    for (const TAvalanche& avalanche : result.Avalanches) {
        // The casts give each number a fixed width in the bytes, whatever the width of the
        // member's type. GetDynamicsPart must read the same widths.
        Put(bytes, static_cast<std::int32_t>(avalanche.Loop));
        Put(bytes, static_cast<std::uint8_t>(avalanche.Branch));
        Put(bytes, avalanche.Field);
        Put(bytes, static_cast<std::int64_t>(avalanche.Size));
        Put(bytes, static_cast<std::int32_t>(avalanche.Shape.Duration));
        Put(bytes, static_cast<std::uint8_t>(avalanche.Shape.Spans ? 1 : 0));
    }
    // The shapes in the tally are not written, since GetDynamicsPart adds them again from the
    // avalanches above. What is stored per branch is the counts, with their number in front, and
    // the two totals.
    const TAvalancheTally& tally = result.AvalancheTally;
    for (std::size_t b = 0; b < 2; ++b) {
        Put(bytes, static_cast<std::uint64_t>(tally.Counts[b].size()));
        for (const long long count : tally.Counts[b]) {
            Put(bytes, static_cast<std::int64_t>(count));
        }
        Put(bytes, static_cast<std::int64_t>(tally.Avalanches[b]));
        Put(bytes, static_cast<std::int64_t>(tally.Reversals[b]));
    }
    // Kept apart from the loops they belong to and put last, so that bytes that stop before them
    // can still be decoded. Moving them up would break that.
    for (const TRealizationResult& loop : result.LaterLoops) {
        for (const std::optional<double>& figure : loop.Research) {
            PutOptional(bytes, figure);
        }
    }
}

void GetDynamicsPart(TReader& reader, TRealizationResult& result) {
    const auto loops = reader.Get<std::uint64_t>();
    for (std::uint64_t k = 0; k < loops; ++k) {
        // Starts fresh for each loop, so what is not stored for later loops keeps its default.
        TRealizationResult loop;
        GetFigures(reader, loop);
        loop.Down = GetLoop(reader);
        loop.Up = GetLoop(reader);
        result.LaterLoops.push_back(std::move(loop));
    }
    const auto avalanches = reader.Get<std::uint64_t>();
    for (std::uint64_t k = 0; k < avalanches; ++k) {
        TAvalanche avalanche;
        avalanche.Loop = reader.Get<std::int32_t>();
        const auto branch = reader.Get<std::uint8_t>();
        // Tested before the cast, so that a damaged byte such as 7 can't become a branch value
        // that does not exist and then reach the tally.
        if (branch > 1) {
            throw std::runtime_error("a stored avalanche names no branch");
        }
        avalanche.Branch = static_cast<TSweepBranch>(branch);
        avalanche.Field = reader.Get<double>();
        avalanche.Size = reader.Get<std::int64_t>();
        avalanche.Shape.Duration = reader.Get<std::int32_t>();
        if (avalanche.Shape.Duration < 0) {
            throw std::runtime_error("a stored avalanche has a negative duration");
        }
        avalanche.Shape.Spans = reader.Get<std::uint8_t>() != 0;
        result.Avalanches.push_back(avalanche);
    }
    // The tally's shapes are those of the kept avalanches (none when none are kept).
    TAvalancheTally& tally = result.AvalancheTally;
    // Runs after the loop above has read and checked the avalanches; a bad branch or duration has
    // thrown by now.
    for (const TAvalanche& avalanche : result.Avalanches) {
        tally.AddShape(avalanche.Branch, avalanche.Shape);
    }
    for (std::size_t b = 0; b < 2; ++b) {
        const auto bins = reader.Get<std::uint64_t>();
        for (std::uint64_t k = 0; k < bins; ++k) {
            tally.Counts[b].push_back(reader.Get<std::int64_t>());
        }
        tally.Avalanches[b] = reader.Get<std::int64_t>();
        tally.Reversals[b] = reader.Get<std::int64_t>();
    }
    // Journals of version 1.1.0 end here: their later loops get the figures their points
    // give, and no domains (the spins at the branch ends were not kept).
    const bool researchKept = !reader.AtEnd();
    // With no later loops nothing is read here, whether the bytes end or protocol curves follow.
    for (TRealizationResult& loop : result.LaterLoops) {
        if (researchKept) {
            for (std::optional<double>& figure : loop.Research) {
                figure = GetOptional(reader);
            }
        } else {
            // Works from the two branches decoded above, so those must be read first.
            loop.Research = LoopFigureValues(ComputeLoopFigures(loop.Down, loop.Up, true));
        }
    }
}

}  // namespace

std::string EncodeResult(const TRealizationResult& result) {
    std::string bytes;
    PutFigures(bytes, result);
    PutLoop(bytes, result.Down);
    PutLoop(bytes, result.Up);
    // Each map is its size in 4 bytes and then its cells as they are in memory. The decoder takes
    // size times size bytes, so a map of size 100 needs 10,000 cells and fills 10,004 bytes.
    for (const TMapPanel panel : Panels) {
        const TWholeMap& map = result.Maps.Map(panel);
        Put(bytes, static_cast<std::int32_t>(map.Size));
        bytes.append(reinterpret_cast<const char*>(map.Cells.data()), map.Cells.size());
    }
    for (const std::optional<double>& figure : result.Research) {
        PutOptional(bytes, figure);
    }
    // Snapshots vary in number and length, so their count, each name and each block of spins have
    // a length in front.
    Put(bytes, static_cast<std::uint64_t>(result.Snapshots.size()));
    for (const TSpinSnapshot& snapshot : result.Snapshots) {
        Put(bytes, static_cast<std::uint64_t>(snapshot.Name.size()));
        bytes += snapshot.Name;
        Put(bytes, static_cast<std::int64_t>(snapshot.Step));
        Put(bytes, snapshot.Field);
        Put(bytes, static_cast<std::int32_t>(snapshot.Size));
        Put(bytes, static_cast<std::uint64_t>(snapshot.Spins.size()));
        bytes.append(reinterpret_cast<const char*>(snapshot.Spins.data()), snapshot.Spins.size());
    }
    // The field protocols' curves follow the dynamics part, which they need.
    if (HasDynamicsPart(result) || !result.Protocols.Empty()) {
        // The decoder takes whatever follows the snapshots for this part, so curves without
        // dynamics need an empty one before them. With no loops, avalanches or bins it is 8 + 8 +
        // 2 * 24 = 64 bytes.
        PutDynamicsPart(bytes, result);
    }
    if (!result.Protocols.Empty()) {
        const std::string curves = EncodeProtocolCurves(result.Protocols);
        // The length lets DecodeResult cut the curves out as a string of their own, whose end
        // DecodeProtocolCurves then checks.
        Put(bytes, static_cast<std::uint64_t>(curves.size()));
        bytes += curves;
    }
    return bytes;
}

// Throws std::runtime_error when the bytes run out, hold a value that is refused, or go on after
// the last part. The reader refers to the caller's bytes and does not copy them.
TRealizationResult DecodeResult(const std::string& bytes) {
    TReader reader(bytes);
    TRealizationResult result;
    GetFigures(reader, result);
    result.Down = GetLoop(reader);
    result.Up = GetLoop(reader);
    for (const TMapPanel panel : Panels) {
        GetMap(reader, result.Maps, panel);
    }
    for (std::optional<double>& figure : result.Research) {
        figure = GetOptional(reader);
    }
    const auto snapshots = reader.Get<std::uint64_t>();
    for (std::uint64_t k = 0; k < snapshots; ++k) {
        TSpinSnapshot snapshot;
        const auto length = reader.Get<std::uint64_t>();
        // Names over 4096 bytes are refused as damage, before the length is used.
        if (length > 4096) {
            throw std::runtime_error("a stored result is cut short");
        }
        snapshot.Name.assign(reader.Take(static_cast<std::size_t>(length)),
                             static_cast<std::size_t>(length));
        snapshot.Step = reader.Get<std::int64_t>();
        snapshot.Field = reader.Get<double>();
        snapshot.Size = reader.Get<std::int32_t>();
        const auto count = reader.Get<std::uint64_t>();
        // A first bound on the count, far above what is expected to be there; Take then tests it
        // against the bytes that are really left.
        if (count > (1ull << 40)) {
            throw std::runtime_error("a stored result is cut short");
        }
        const char* spins = reader.Take(static_cast<std::size_t>(count));
        // The spins are copied out of the bytes as signed 8-bit values, and their number comes
        // from the stored count, not from the snapshot's size.
        snapshot.Spins.assign(reinterpret_cast<const std::int8_t*>(spins),
                              reinterpret_cast<const std::int8_t*>(spins) + count);
        result.Snapshots.push_back(std::move(snapshot));
    }
    // When the bytes end here, the result had neither dynamics nor protocol curves, and those
    // members keep their defaults.
    if (!reader.AtEnd()) {
        GetDynamicsPart(reader, result);
    }
    if (!reader.AtEnd()) {
        const auto length = reader.Get<std::uint64_t>();
        // No part can be longer than the whole. Take then makes the closer test against what is
        // left after the current position.
        if (length > bytes.size()) {
            throw std::runtime_error("a stored result is cut short");
        }
        const auto size = static_cast<std::size_t>(length);
        result.Protocols = DecodeProtocolCurves(std::string(reader.Take(size), size));
    }
    // The curves are the last part, so anything still unread means that the bytes do not match
    // this layout.
    if (!reader.AtEnd()) {
        throw std::runtime_error("a stored result has bytes beyond its end");
    }
    return result;
}
