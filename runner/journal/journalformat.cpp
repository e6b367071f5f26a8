// SPDX-License-Identifier: MIT
#include "journalformat.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace {

// Turns a journal's header and records into bytes and back. The writing functions build strings
// for the caller to store, and ParseJournal walks the same layout forward, checking each length
// against the bytes left before it reads what the length covers. A bad header throws, while a bad
// record just ends the walk, so the records before it survive. The size here leaves out the
// closing zero of the magic text.
constexpr std::size_t MagicSize = sizeof JournalMagic - 1;
// The starting value and the multiplier below are part of the file format: with others, the
// records of existing journals would fail their checksums.
constexpr std::uint64_t ChecksumStart = 14695981039346656037ull;

// FNV-1a over a record's index, length and bytes: a record that a kill cut short or
// that holds what a crashed file system left is recognised as such.
std::uint64_t Checksum(const char* data, std::size_t size) {
    std::uint64_t hash = ChecksumStart;
    for (std::size_t k = 0; k < size; ++k) {
        // Plain char may be signed; without the cast a byte such as 0xFF would be widened to all
        // ones and change the upper bits too.
        hash = (hash ^ static_cast<unsigned char>(data[k])) * 1099511628211ull;
    }
    return hash;
}

template <typename T>
void Put(std::string& bytes, const T& value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
T Get(const std::string& bytes, std::size_t position) {
    T value;
    // Copied rather than read through a cast pointer, as the position need not be aligned. The
    // caller must have checked that enough bytes follow it.
    std::memcpy(&value, bytes.data() + position, sizeof value);
    return value;
}

}  // namespace

std::string JournalHeader(const std::string& description) {
    std::string bytes = JournalMagic;
    Put(bytes, static_cast<std::uint64_t>(description.size()));
    return bytes + description;
}

std::string JournalRecord(long long unit, const std::string& result) {
    std::string record;
    Put(record, static_cast<std::int64_t>(unit));
    Put(record, static_cast<std::uint64_t>(result.size()));
    record += result;
    // The checksum is computed before it is appended, so it covers the index, length and result
    // but not itself. A 5-byte result makes a record of 8 + 8 + 5 + 8 = 29 bytes.
    Put(record, Checksum(record.data(), record.size()));
    return record;
}

bool HoldsJournal(const std::string& bytes) {
    if (bytes.size() < MagicSize + sizeof(std::uint64_t)) {
        // Too short for a header: a beginning of the magic line, or nothing at all, counts as no
        // journal, while other text such as "hello" counts as one and is refused by ParseJournal.
        const std::size_t start = std::min(bytes.size(), MagicSize);
        return bytes.compare(0, start, JournalMagic, start) != 0;
    }
    const auto length = Get<std::uint64_t>(bytes, MagicSize);
    return bytes.compare(0, MagicSize, JournalMagic) != 0 ||
           length <= bytes.size() - MagicSize - sizeof length;
}

std::pair<TJournalContents, std::size_t> ParseJournal(const std::string& bytes,
                                                      const std::string& name) {
    if (bytes.compare(0, MagicSize, JournalMagic) != 0 ||
        bytes.size() < MagicSize + sizeof(std::uint64_t)) {
        throw std::runtime_error(name + ": not a journal of this program");
    }
    const auto length = Get<std::uint64_t>(bytes, MagicSize);
    std::size_t position = MagicSize + sizeof length;
    // Compared by subtraction, since adding a damaged, huge length to the position could wrap
    // round and pass.
    if (length > bytes.size() - position) {
        throw std::runtime_error(name + ": the journal's header is cut short");
    }
    TJournalContents contents;
    contents.Description = bytes.substr(position, length);
    position += length;
    constexpr std::size_t head = sizeof(std::int64_t) + sizeof(std::uint64_t);
    constexpr std::size_t tail = sizeof(std::uint64_t);
    while (bytes.size() - position >= head + tail) {
        const auto unit = Get<std::int64_t>(bytes, position);
        const auto size = Get<std::uint64_t>(bytes, position + sizeof unit);
        // The size must be tested first: it keeps the checksum's position inside the bytes. The
        // loop's condition has already made sure that head and tail fit, so the subtraction can't
        // wrap.
        if (size > bytes.size() - position - head - tail ||
            Get<std::uint64_t>(bytes, position + head + size) !=
                Checksum(bytes.data() + position, head + size)) {
            break;
        }
        // When a unit occurs twice, the later record wins.
        contents.Units[unit] = bytes.substr(position + head, size);
        position += head + size + tail;
    }
    return {std::move(contents), position};
}
