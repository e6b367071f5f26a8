// SPDX-License-Identifier: MIT
#include "startrecord.h"

#include <cstring>
#include <stdexcept>

namespace {

// Flattens a start record into a string and rebuilds it. The bytes carry no field names or types,
// so the encoder's Put calls and the decoder's Get calls must keep the same order and widths, in
// the host's byte order. The header takes 4 + 8 + 8 = 20 bytes, so a record of three units is 23
// bytes long.
template <typename T>
void Put(std::string& bytes, T value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
T Get(const std::string& bytes, std::size_t& position) {
    T value{};
    // The position moves only after this check succeeds, so it never passes the end and the
    // unsigned subtraction cannot wrap.
    if (bytes.size() - position < sizeof value) {
        throw std::runtime_error("rank 0's start record is cut short");
    }
    std::memcpy(&value, bytes.data() + position, sizeof value);
    position += sizeof value;
    return value;
}

}  // namespace

std::string EncodeStartRecord(const TStartRecord& record) {
    std::string bytes;
    Put(bytes, record.Seed);
    Put(bytes, record.StudyDigest);
    Put(bytes, static_cast<std::uint64_t>(record.Done.size()));
    for (const bool done : record.Done) {
        bytes += done ? '1' : '0';
    }
    return bytes;
}

TStartRecord DecodeStartRecord(const std::string& bytes) {
    std::size_t position = 0;
    TStartRecord record;
    record.Seed = Get<std::uint32_t>(bytes, position);
    record.StudyDigest = Get<std::uint64_t>(bytes, position);
    const auto units = Get<std::uint64_t>(bytes, position);
    // Compared before the reserve below, so a damaged count cannot ask for a huge allocation;
    // extra bytes after the marks are refused too.
    if (units != bytes.size() - position) {
        throw std::runtime_error("rank 0's start record does not hold one mark per unit");
    }
    record.Done.reserve(units);
    for (std::size_t k = position; k < bytes.size(); ++k) {
        if (bytes[k] != '0' && bytes[k] != '1') {
            throw std::runtime_error("rank 0's start record holds a mark that is not 0 or 1");
        }
        record.Done.push_back(bytes[k] == '1');
    }
    return record;
}
