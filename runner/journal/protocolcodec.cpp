// SPDX-License-Identifier: MIT
#include "protocolcodec.h"

#include <cstdint>

#include "bytecoding.h"

namespace {

// Writes the curves as counted lists, each a 64-bit count followed by its values, and reads them
// back through one TReader that moves forward over the bytes. Nothing in the bytes names the
// lists, so the decoder must ask for them in the very order in which the encoder put them. A
// change to one side needs the same change on the other, and makes stored curves unreadable.
void PutDoubles(std::string& bytes, const std::vector<double>& values) {
    Put(bytes, static_cast<std::uint64_t>(values.size()));
    for (const double value : values) {
        Put(bytes, value);
    }
}

void PutPoints(std::string& bytes, const std::vector<TLoopPoint>& points) {
    Put(bytes, static_cast<std::uint64_t>(points.size()));
    for (const TLoopPoint& point : points) {
        // The two doubles go in one by one, 16 bytes a point, so the struct's layout in memory
        // does not matter.
        Put(bytes, point.Field);
        Put(bytes, point.Magnetization);
    }
}

// A count of items, each of at least one byte: no whole record holds more than it has bytes.
std::size_t GetCount(TReader& reader, const std::string& bytes) {
    const auto count = reader.Get<std::uint64_t>();
    // Tested before a vector is sized by it, so a damaged count can't ask for a huge block of
    // memory. In 200 bytes a count of 1000 is refused here; a count of 150 doubles passes and
    // fails later, when Take runs out of bytes.
    if (count > bytes.size()) {
        throw std::runtime_error("a stored result is cut short");
    }
    return static_cast<std::size_t>(count);
}

std::vector<double> GetDoubles(TReader& reader, const std::string& bytes) {
    std::vector<double> values(GetCount(reader, bytes));
    for (double& value : values) {
        value = reader.Get<double>();
    }
    return values;
}

std::vector<TLoopPoint> GetPoints(TReader& reader, const std::string& bytes) {
    std::vector<TLoopPoint> points(GetCount(reader, bytes));
    for (TLoopPoint& point : points) {
        point.Field = reader.Get<double>();
        point.Magnetization = reader.Get<double>();
    }
    return points;
}

}  // namespace

std::string EncodeProtocolCurves(const TProtocolCurves& curves) {
    std::string bytes;
    PutDoubles(bytes, curves.Forc.ReversalFields);
    PutDoubles(bytes, curves.Forc.Fields);
    PutDoubles(bytes, curves.Forc.Magnetization);
    // The number of loops comes first, then for each loop its Up list and its Down list, both with
    // counts of their own.
    Put(bytes, static_cast<std::uint64_t>(curves.Minor.size()));
    for (const TMinorLoop& loop : curves.Minor) {
        PutPoints(bytes, loop.Up);
        PutPoints(bytes, loop.Down);
    }
    PutPoints(bytes, curves.Sequence);
    return bytes;
}

TProtocolCurves DecodeProtocolCurves(const std::string& bytes) {
    TReader reader(bytes);
    TProtocolCurves curves;
    curves.Forc.ReversalFields = GetDoubles(reader, bytes);
    curves.Forc.Fields = GetDoubles(reader, bytes);
    curves.Forc.Magnetization = GetDoubles(reader, bytes);
    // The magnetization has its own stored count, which could disagree with the grid: 3 rows and 4
    // columns need exactly 12 values.
    if (curves.Forc.Magnetization.size() != curves.Forc.Rows() * curves.Forc.Columns()) {
        throw std::runtime_error("a stored result's reversal curves do not fill their grid");
    }
    curves.Minor.resize(GetCount(reader, bytes));
    for (TMinorLoop& loop : curves.Minor) {
        loop.Up = GetPoints(reader, bytes);
        loop.Down = GetPoints(reader, bytes);
    }
    curves.Sequence = GetPoints(reader, bytes);
    // Bytes left over mean that some count was wrong, even though each read succeeded.
    if (!reader.AtEnd()) {
        throw std::runtime_error("a stored result has bytes beyond its end");
    }
    return curves;
}
