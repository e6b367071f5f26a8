// SPDX-License-Identifier: MIT
#include "folderlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace {

// Reads what the holder wrote about itself, without its line ends, from the start of the file
// whatever the descriptor's position. A failed read counts as empty, and so does a file whose
// holder has the lock but has not yet written its text.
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
    // The array starts as zeros and gethostname gets one byte less, so a name cut to fit still
    // ends in a zero.
    return std::string("host ") + host + ", pid " + std::to_string(::getpid()) + "\n";
}

// Whether the path still names the locked file: a holder that ended may have removed it
// between our open and our lock, and a lock on a removed file guards nothing.
bool StillNamed(int fd, const std::filesystem::path& path) {
    struct stat opened {};
    struct stat named {};
    // Device and inode together identify a file; the path alone could already lead to a newer one.
    return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

}  // namespace

std::optional<TFolderLock> TFolderLock::Take(const std::filesystem::path& folder,
                                             std::string& holder) {
    const std::filesystem::path path = folder / FileName;
    for (;;) {
        // Opened without O_TRUNC, because the file may belong to a running holder whose text must
        // survive until the lock is ours.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            throw std::runtime_error(std::strerror(errno));
        }
        // The lock belongs to the open file, so the kernel drops it when the holder's process
        // ends. A file left behind by a crash therefore does not block the next run.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // Saved first, since reading the holder and closing the file may overwrite errno.
            const int error = errno;
            holder = Holder(fd);
            ::close(fd);
            if (error == EWOULDBLOCK) {
                return std::nullopt;
            }
            throw std::runtime_error(std::strerror(error));
        }
        if (!StillNamed(fd, path)) {
            ::close(fd);
            // Opening again creates or finds the file that the path names now.
            continue;
        }
        const std::string me = ThisProcess();
        // Emptied before writing, or a shorter text would leave the tail of the previous holder's
        // behind it.
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, me.data(), me.size(), 0) < 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(path.c_str());
            throw std::runtime_error(std::strerror(error));
        }
        return TFolderLock(path, fd);
    }
}

// The source is left with -1, so its destructor neither removes the file nor releases the lock
// that has moved here.
TFolderLock::TFolderLock(TFolderLock&& other) noexcept
    : Path(std::move(other.Path)), Fd(std::exchange(other.Fd, -1)) {}

TFolderLock::~TFolderLock() {
    if (Fd >= 0) {
        ::unlink(Path.c_str());  // while still holding it: a waiting opener sees it gone
        ::close(Fd);
    }
}
