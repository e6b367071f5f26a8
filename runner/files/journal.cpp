// SPDX-License-Identifier: MIT
#include "journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "outputfiles.h"

namespace {

// Stored without its terminating zero, which is why the code uses sizeof Magic - 1. Write, Parse,
// ExistsIn and MarksStudy must agree on it, and changing it makes existing journals unreadable.
constexpr char Magic[] = "exchange-bias-run journal 1\n";

// FNV-1a over a record's index, length and bytes: a record that a kill cut short or
// that holds what a crashed file system left is recognised as such.
std::uint64_t Checksum(const char* data, std::size_t size, std::uint64_t hash) {
    // Record and Parse must pass the same starting hash, or no record would be accepted.
    for (std::size_t k = 0; k < size; ++k) {
        hash = (hash ^ static_cast<unsigned char>(data[k])) * 1099511628211ull;
    }
    return hash;
}

template <typename T>
void Put(std::string& bytes, const T& value) {
    // Copies the value's bytes as they lie in memory, so the file has this machine's byte order
    // and T must be a plain type such as an integer.
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

std::runtime_error SystemError(const std::filesystem::path& path) {
    return std::runtime_error(path.string() + ": " + std::strerror(errno));
}

void WriteAll(int fd, const std::string& bytes, const std::filesystem::path& path) {
    // write may take only part of the bytes, so the loop goes on from where it stopped. An
    // interrupted call adds 0 and is tried again.
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno != EINTR) {
            throw SystemError(path);
        }
        written += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    // On success the bytes have been handed to the disk before the caller goes on, not just to the
    // system's cache.
    if (::fsync(fd) != 0) {
        throw SystemError(path);
    }
}

// A file's name lives in its folder, so a crash could lose a new or removed entry unless the
// folder is synced too. This is a best effort: failures are ignored.
void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw SystemError(path);
    }
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Lays out unit, length, result and checksum, the last over all that precedes it. A result of 5
// bytes makes a record of 8 + 8 + 5 + 8 = 29 bytes.
std::string Record(long long unit, const std::string& result) {
    std::string record;
    Put(record, static_cast<std::int64_t>(unit));
    Put(record, static_cast<std::uint64_t>(result.size()));
    record += result;
    Put(record, Checksum(record.data(), record.size(), 14695981039346656037ull));
    return record;
}

// The contents, and the length of the file up to its last whole record.
std::pair<TJournal::TContents, std::size_t> Parse(const std::filesystem::path& path) {
    const std::string bytes = ReadFile(path);
    const std::size_t magic = sizeof Magic - 1;
    std::uint64_t length = 0;
    if (bytes.compare(0, magic, Magic) != 0 || bytes.size() < magic + sizeof length) {
        throw std::runtime_error(path.string() + ": not a journal of this program");
    }
    std::memcpy(&length, bytes.data() + magic, sizeof length);
    std::size_t position = magic + sizeof length;
    // Compared with what is left of the file rather than added to the position, since a damaged
    // length could overflow the sum.
    if (length > bytes.size() - position) {
        throw std::runtime_error(path.string() + ": the journal's header is cut short");
    }
    TJournal::TContents contents;
    contents.Description = bytes.substr(position, length);
    position += length;
    // Moves on only after a record has passed its checksum, so it never includes a damaged tail.
    std::size_t whole = position;
    for (;;) {
        std::int64_t unit = 0;
        std::uint64_t size = 0, checksum = 0;
        constexpr std::size_t head = sizeof unit + sizeof size;
        if (bytes.size() - position < head) {
            break;
        }
        std::memcpy(&unit, bytes.data() + position, sizeof unit);
        std::memcpy(&size, bytes.data() + position + sizeof unit, sizeof size);
        // The first test keeps the subtraction in the second from wrapping below zero. A record
        // that does not fit ends the reading without an error, as a run may have been stopped
        // while writing it.
        if (bytes.size() - position - head < sizeof checksum ||
            size > bytes.size() - position - head - sizeof checksum) {
            break;
        }
        std::memcpy(&checksum, bytes.data() + position + head + size, sizeof checksum);
        if (checksum != Checksum(bytes.data() + position, head + size, 14695981039346656037ull)) {
            break;
        }
        // If a unit was recorded twice, the later record wins.
        contents.Units[unit] = bytes.substr(position + head, size);
        position += head + size + sizeof checksum;
        whole = position;
    }
    return {std::move(contents), whole};
}

}  // namespace

// A journal whose header was cut short counts as absent. A file that does not begin like a journal
// counts as present, and Parse then refuses it with an error.
bool TJournal::ExistsIn(const std::filesystem::path& folder) {
    const std::filesystem::path path = folder / FileName;
    if (!std::filesystem::exists(path)) {
        return false;
    }
    const std::string bytes = ReadFile(path);
    const std::size_t magic = sizeof Magic - 1;
    std::uint64_t length = 0;
    if (bytes.size() < magic + sizeof length) {
        // A short file is compared only as far as it goes, so an empty one matches and counts as
        // absent.
        const std::size_t start = std::min(bytes.size(), magic);
        return bytes.compare(0, start, Magic, start) != 0;
    }
    std::memcpy(&length, bytes.data() + magic, sizeof length);
    return bytes.compare(0, magic, Magic) != 0 || length <= bytes.size() - magic - sizeof length;
}

// Looks at the first bytes only, without reading the records. A journal cut off just after them is
// thus recognised here although ExistsIn returns false. A missing or shorter file fails the read
// and gives false.
bool TJournal::MarksStudy(const std::filesystem::path& folder) {
    std::ifstream file(folder / FileName, std::ios::binary);
    char start[sizeof Magic - 1] = {};
    return file.read(start, sizeof start) && std::memcmp(start, Magic, sizeof start) == 0;
}

TJournal::TContents TJournal::Read(const std::filesystem::path& folder) {
    return Parse(folder / FileName).first;
}

TJournal TJournal::Start(const std::filesystem::path& folder, const std::string& description) {
    // The header goes in whole or not at all: a full disk leaves no journal behind.
    Write(folder / FileName, description, {});
    // Reads the new file back through the same path as a resumed run, which leaves the descriptor
    // at its end.
    return Continue(folder);
}

void TJournal::Write(const std::filesystem::path& path, const std::string& description,
                     const std::map<long long, std::string>& units) {
    std::string bytes = Magic;
    Put(bytes, static_cast<std::uint64_t>(description.size()));
    bytes += description;
    for (const auto& [unit, result] : units) {
        bytes += Record(unit, result);
    }
    WriteFileAtomically(path, bytes);
    SyncFolder(path.parent_path());
}

TJournal TJournal::Continue(const std::filesystem::path& folder) {
    const std::filesystem::path path = folder / FileName;
    // Parsed before the file is opened for writing, so a file that is not a journal throws without
    // being changed.
    const std::size_t whole = Parse(path).second;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        throw SystemError(path);
    }
    // Takes ownership of the descriptor before the next steps, so that it is closed if they throw.
    TJournal journal(path, fd);
    // Cuts off a damaged tail. Records appended after it would be lost, because Parse stops at the
    // first bad one.
    if (::ftruncate(fd, static_cast<off_t>(whole)) != 0 ||
        ::lseek(fd, static_cast<off_t>(whole), SEEK_SET) < 0) {
        throw SystemError(path);
    }
    return journal;
}

// The -1 left in the source keeps its destructor from closing the descriptor that now belongs
// here.
TJournal::TJournal(TJournal&& other) noexcept
    : Path(std::move(other.Path)), Fd(std::exchange(other.Fd, -1)) {}

TJournal::~TJournal() {
    if (Fd >= 0) {
        ::close(Fd);
    }
}

void TJournal::Append(long long unit, const std::string& result) {
    WriteAll(Fd, Record(unit, result), Path);
}

void TJournal::Remove() {
    if (Fd >= 0) {
        ::close(Fd);
        // Keeps the destructor from closing the number a second time.
        Fd = -1;
    }
    std::filesystem::remove(Path);
    SyncFolder(Path.parent_path());
}
