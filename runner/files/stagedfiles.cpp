// SPDX-License-Identifier: MIT
#include "stagedfiles.h"

#include <algorithm>
#include <stdexcept>

#include "outputfiles.h"

namespace fs = std::filesystem;

namespace {

// Safe to repeat after an interruption: an entry already moved is no longer in `from`, so a second
// call carries on with the rest. The final remove succeeds only on an empty folder.
void MoveEntries(const fs::path& from, const fs::path& folder) {
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        const fs::path target = folder / entry.path().filename();
        // A rename replaces a file but not a folder with contents, so the old folder has to go
        // first.
        if (entry.is_directory() && fs::is_directory(target)) {
            fs::remove_all(target);
        }
        fs::rename(entry.path(), target);
    }
    fs::remove(from);
}

// Runs before anything is moved, so that a clash of kinds leaves both folders as they were.
// symlink_status looks at a link itself: a link to a folder counts as no folder.
void CheckKinds(const fs::path& staging, const fs::path& folder) {
    for (const fs::directory_entry& entry : fs::directory_iterator(staging)) {
        const fs::path target = folder / entry.path().filename();
        if (fs::exists(fs::symlink_status(target)) &&
            fs::is_directory(fs::symlink_status(target)) != entry.is_directory()) {
            throw std::runtime_error(
                target.string() + ": cannot replace " +
                (entry.is_directory() ? "a file with a folder" : "a folder with a file"));
        }
    }
}

}  // namespace

// The folder's name tells how far an earlier run got: a commit folder was complete and its move is
// finished, a staging folder was not and is dropped.
void RecoverStagedFiles(const fs::path& folder) {
    if (fs::is_directory(folder / CommitFolderName)) {
        MoveEntries(folder / CommitFolderName, folder);
    }
    fs::remove_all(folder / StagingFolderName);
    // Gathered first and removed afterwards, so that the folder does not change under the
    // iterator.
    std::vector<fs::path> strays;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (IsPartialFileName(entry.path().filename().string())) {
            strays.push_back(entry.path());
        }
    }
    for (const fs::path& stray : strays) {
        fs::remove(stray);
    }
}

fs::path StartStaging(const fs::path& folder) {
    const fs::path staging = folder / StagingFolderName;
    fs::remove_all(staging);
    fs::create_directory(staging);
    return staging;
}

std::vector<std::string> StagedNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder / StagingFolderName)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified; sorting makes the list repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

void CommitStaging(const fs::path& folder) {
    CheckKinds(folder / StagingFolderName, folder);
    // This one rename is the point of no return: before it RecoverStagedFiles discards the new
    // files, after it completes their move.
    fs::rename(folder / StagingFolderName, folder / CommitFolderName);
    MoveEntries(folder / CommitFolderName, folder);
}

void AbandonStaging(const fs::path& folder) noexcept {
    // The error_code form reports instead of throwing, which in a noexcept function would end the
    // program. Anything left behind goes at the next StartStaging.
    std::error_code ignored;
    fs::remove_all(folder / StagingFolderName, ignored);
}
