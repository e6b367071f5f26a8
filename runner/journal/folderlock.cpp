// SPDX-License-Identifier: MIT
#include "folderlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace {

std::string Holder(int fd) {
    char text[256] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    std::string holder(text, n > 0 ? static_cast<std::size_t>(n) : 0);
    while (!holder.empty() && holder.back() == '\n') {
        holder.pop_back();
    }
    return holder.empty() ? "a run that has not yet named itself" : holder;
}

std::string ThisProcess() {
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return std::string("host ") + host + ", pid " + std::to_string(::getpid()) + "\n";
}

// Whether the path still names the locked file: a holder that ended may have removed it
// between our open and our lock, and a lock on a removed file guards nothing.
bool StillNamed(int fd, const std::filesystem::path& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Why the opened lock file is not one this program may write into, if it is not.
const char* NotOwnFile(int fd) {
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        return "cannot be examined";
    }
    if (!S_ISREG(opened.st_mode)) {
        return S_ISDIR(opened.st_mode) ? "is a folder" : "is not a regular file";
    }
    return opened.st_nlink > 1 ? "has other names (hard links)" : nullptr;
}

}  // namespace

std::optional<TFolderLock> TFolderLock::Take(const std::filesystem::path& folder,
                                             std::string& holder) {
    const std::filesystem::path path = folder / FileName;
    for (;;) {
        // Never through a link, and never into anything but a file of its own: the holder's
        // name is written into it.
        const int fd = ::open(
            path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
        if (fd < 0 && (errno == ELOOP || errno == EISDIR)) {
            throw TLockFileRefused(errno == ELOOP ? "is a symbolic link" : "is a folder");
        }
        if (fd < 0) {
            throw std::system_error(errno, std::generic_category());
        }
        if (const char* why = NotOwnFile(fd)) {
            ::close(fd);
            throw TLockFileRefused(why);
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            holder = Holder(fd);
            ::close(fd);
            if (error == EWOULDBLOCK) {
                return std::nullopt;
            }
            throw std::system_error(error, std::generic_category());
        }
        if (!StillNamed(fd, path)) {
            ::close(fd);
            continue;
        }
        const std::string me = ThisProcess();
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, me.data(), me.size(), 0) < 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(path.c_str());
            throw std::system_error(error, std::generic_category());
        }
        return TFolderLock(path, fd);
    }
}

TFolderLock::TFolderLock(TFolderLock&& other) noexcept
    : Path(std::move(other.Path)), Fd(std::exchange(other.Fd, -1)) {}

TFolderLock::~TFolderLock() {
    if (Fd >= 0) {
        ::unlink(Path.c_str());  // while still holding it: a waiting opener sees it gone
        ::close(Fd);
    }
}
