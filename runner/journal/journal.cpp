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

#include "journalformat.h"
#include "atomicfile.h"

namespace {

// Keeps the results of finished units in a file that grows by whole records. Start writes a file
// with just a header through Write and hands over to Continue, which parses the file, cuts it back
// to its last whole record and leaves the descriptor there. Append relies on that position, as it
// writes wherever the descriptor stands. Reading goes through ReadFile and the journal format's
// parser, and failed system calls become exceptions that carry the path and the text of errno.
std::runtime_error SystemError(const std::filesystem::path& path) {
    return std::runtime_error(path.string() + ": " + std::strerror(errno));
}

void WriteAll(int fd, const std::string& bytes, const std::filesystem::path& path) {
    // A write may take part of the bytes: if 60 of 100 go out, the next call sends the 40 from
    // offset 60. An interrupted call returns -1, adds nothing and is tried again.
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno != EINTR) {
            throw SystemError(path);
        }
        written += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    // Until the sync returns, the bytes may exist in memory alone and a power cut would lose them.
    if (::fsync(fd) != 0) {
        throw SystemError(path);
    }
}

void SyncFolder(const std::filesystem::path& folder) {
    // Syncing the folder makes a rename or a removal in it lasting. This is best effort: a folder
    // that can't be opened is passed over without an error.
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

// The contents, and the length of the file up to its last whole record.
std::pair<TJournal::TContents, std::size_t> Parse(const std::filesystem::path& path) {
    return ParseJournal(ReadFile(path), path.string());
}

}  // namespace

bool TJournal::ExistsIn(const std::filesystem::path& folder) {
    const std::filesystem::path path = folder / FileName;
    // ReadFile throws on a missing file, so existence is tested first.
    return std::filesystem::exists(path) && HoldsJournal(ReadFile(path));
}

bool TJournal::MarksStudy(const std::filesystem::path& folder) {
    std::ifstream file(folder / FileName, std::ios::binary);
    // The array's size counts its closing zero, which the file does not hold. A file shorter than
    // the magic line fails the read and gives false.
    char start[sizeof JournalMagic - 1] = {};
    return file.read(start, sizeof start) && std::memcmp(start, JournalMagic, sizeof start) == 0;
}

TJournal::TContents TJournal::Read(const std::filesystem::path& folder) {
    return Parse(folder / FileName).first;
}

TJournal TJournal::Start(const std::filesystem::path& folder, const std::string& description) {
    // The header goes in whole or not at all: a full disk leaves no journal behind.
    Write(folder / FileName, description, {});
    return Continue(folder);
}

void TJournal::Write(const std::filesystem::path& path, const std::string& description,
                     const std::map<long long, std::string>& units) {
    std::string bytes = JournalHeader(description);
    for (const auto& [unit, result] : units) {
        bytes += JournalRecord(unit, result);
    }
    WriteFileAtomically(path, bytes);
    SyncFolder(path.parent_path());
}

TJournal TJournal::Continue(const std::filesystem::path& folder) {
    const std::filesystem::path path = folder / FileName;
    const std::size_t whole = Parse(path).second;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        throw SystemError(path);
    }
    // From here the object owns the descriptor, so the throw below closes it.
    TJournal journal(path, fd);
    // Without the cut, a new record shorter than the torn one would leave old bytes behind it. The
    // seek is needed because the file opens at offset 0, where an append would overwrite the
    // header.
    if (::ftruncate(fd, static_cast<off_t>(whole)) != 0 ||
        ::lseek(fd, static_cast<off_t>(whole), SEEK_SET) < 0) {
        throw SystemError(path);
    }
    return journal;
}

TJournal::TJournal(TJournal&& other) noexcept
    : Path(std::move(other.Path)), Fd(std::exchange(other.Fd, -1)) {}

TJournal::~TJournal() {
    if (Fd >= 0) {
        ::close(Fd);
    }
}

// If this throws midway, the file may end in part of a record, which the next Continue cuts off.
void TJournal::Append(long long unit, const std::string& result) {
    WriteAll(Fd, JournalRecord(unit, result), Path);
}

void TJournal::Remove() {
    if (Fd >= 0) {
        ::close(Fd);
        // Keeps the destructor from closing the same number again, which may belong to another
        // file by then.
        Fd = -1;
    }
    std::filesystem::remove(Path);
    SyncFolder(Path.parent_path());
}
