// SPDX-License-Identifier: MIT
#include "atomicfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// Shared by the writer and IsPartialFileName, so that leftovers are recognized by the same mark
// they were made with.
constexpr const char* PartialMark = ".part-";

}  // namespace

void WriteFileAtomically(const std::filesystem::path& path, const std::string& contents) {
    // Lies in the target's own folder, because a rename cannot cross file systems. Process 1234
    // writes loop.csv as .loop.csv.part-1234.
    const std::filesystem::path temporary =
        path.parent_path() /
        ("." + path.filename().string() + PartialMark + std::to_string(getpid()));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw std::runtime_error(path.string() + ": " + std::strerror(errno));
    }
    std::size_t written = 0;
    // write may take fewer bytes than offered, so each pass goes on from what has been written; a
    // call interrupted by a signal is simply repeated.
    while (written < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Saved at once, as close and remove may change errno.
            const int error = errno;
            ::close(fd);
            std::filesystem::remove(temporary);
            throw std::runtime_error(path.string() + ": " + std::strerror(error));
        }
        written += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file. close runs even when fsync failed, and the first error is the one reported.
    const bool synced = ::fsync(fd) == 0;
    const int syncError = errno;
    if (::close(fd) != 0 || !synced) {
        const int error = synced ? errno : syncError;
        std::filesystem::remove(temporary);
        throw std::runtime_error(path.string() + ": " + std::strerror(error));
    }
    std::error_code renamed;
    // Replaces an existing file in one step: a reader finds the old contents or the new, never a
    // part.
    std::filesystem::rename(temporary, path, renamed);
    if (renamed) {
        std::filesystem::remove(temporary);
        throw std::runtime_error(path.string() + ": " + renamed.message());
    }
}

bool IsPartialFileName(const std::string& name) {
    return name.starts_with('.') && name.find(PartialMark) != std::string::npos;
}

void RemovePartialFiles(const std::filesystem::path& folder) {
    // Collected before removal, so that the recursive walk does not run over a changing tree.
    std::vector<std::filesystem::path> partial;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && IsPartialFileName(entry.path().filename().string())) {
            partial.push_back(entry.path());
        }
    }
    for (const std::filesystem::path& path : partial) {
        std::filesystem::remove(path);
    }
}
