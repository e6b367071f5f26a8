// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

// The lock file's name is taken by something this program must not write into: a
// symbolic link, a folder, a device or a pipe, a file with other names. The text says
// which.
struct TLockFileRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The lock that makes an output folder one run's at a time: an flock on a lock file in
// the folder, held until the object goes. The file names the holder's host and process
// so that a refused run can say who has the folder. The kernel drops the lock when the
// holder dies in any way, so a killed run never wedges the folder.
class TFolderLock {
public:
    static constexpr const char* FileName = ".exchange-bias-run.lock";

    // Takes the folder's lock, creating the file. Nothing when another process holds it:
    // then `holder` says who ("host example, pid 42"). Throws TLockFileRefused, or
    // std::system_error with the system's reason.
    static std::optional<TFolderLock> Take(const std::filesystem::path& folder,
                                           std::string& holder);

    TFolderLock(TFolderLock&& other) noexcept;
    TFolderLock& operator=(TFolderLock&&) = delete;
    // Removes the lock file and releases the lock.
    ~TFolderLock();

private:
    TFolderLock(std::filesystem::path path, int fd) : Path(std::move(path)), Fd(fd) {}

    std::filesystem::path Path;
    int Fd = -1;
};
