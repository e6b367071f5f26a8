// SPDX-License-Identifier: MIT
#include "stagedfiles.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "atomicfile.h"

namespace fs = std::filesystem;

namespace {

// Puts a finished set of files in place so that a run killed halfway can be completed by the next
// one. CommitStaging checks that every staged entry can replace its namesake, renames the staging
// folder to the commit name, and only then moves the entries one by one. RecoverStagedFiles reads
// that state back: a commit folder means the moves must go on, a staging folder alone is dropped.
// RestoreFromStaging takes another path, moving only what differs and never using the commit name.
void MoveEntries(const fs::path& from, const fs::path& folder) {
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        const fs::path target = folder / entry.path().filename();
        // A rename replaces a file but not a folder that has entries, so the old folder goes
        // first. A kill between the two steps loses nothing new: the entry is still in the source
        // folder and moves on the next run.
        if (entry.is_directory() && fs::is_directory(target)) {
            fs::remove_all(target);
        }
        fs::rename(entry.path(), target);
    }
    // Deletes only an empty folder, and comes last: while the commit folder exists, moves may be
    // left to do.
    fs::remove(from);
}

void CheckKinds(const fs::path& staging, const fs::path& folder) {
    for (const fs::directory_entry& entry : fs::directory_iterator(staging)) {
        const fs::path target = folder / entry.path().filename();
        // The link itself is looked at, not what it points to, so a link to a folder counts as a
        // file and a dangling link as present.
        if (fs::exists(fs::symlink_status(target)) &&
            fs::is_directory(fs::symlink_status(target)) != entry.is_directory()) {
            throw std::runtime_error(
                target.string() + ": cannot replace " +
                (entry.is_directory() ? "a file with a folder" : "a folder with a file"));
        }
    }
}

bool SameBytes(const fs::path& a, const fs::path& b) {
    std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
    // A file that cannot be opened counts as different. With both ends given, std::equal also
    // tells apart files where one is the start of the other.
    return first && second &&
           std::equal(std::istreambuf_iterator<char>(first), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(second), std::istreambuf_iterator<char>());
}

// The staged entries to move: every file that is missing or differs in place, and every
// folder missing as a whole (relative to the staging folder).
std::vector<fs::path> Differences(const fs::path& staging, const fs::path& folder) {
    std::vector<fs::path> moves;
    for (auto entry = fs::recursive_directory_iterator(staging);
         entry != fs::recursive_directory_iterator(); ++entry) {
        const fs::path relative = entry->path().lexically_relative(staging);
        const fs::file_status placed = fs::symlink_status(folder / relative);
        const bool staged = entry->is_directory();
        if (fs::exists(placed) && fs::is_directory(placed) != staged) {
            throw std::runtime_error((folder / relative).string() + ": cannot replace " +
                                     (staged ? "a file with a folder" : "a folder with a file"));
        }
        // One rename brings the whole folder along, so its contents must not be listed too: their
        // staged paths would be gone by then.
        if (staged && !fs::exists(placed)) {
            entry.disable_recursion_pending();
        }
        if (!fs::exists(placed) || (!staged && !SameBytes(entry->path(), folder / relative))) {
            moves.push_back(relative);
        }
    }
    std::sort(moves.begin(), moves.end());
    return moves;
}

}  // namespace

std::vector<std::string> RestoreFromStaging(const fs::path& folder) {
    const fs::path staging = folder / StagingFolderName;
    std::vector<std::string> restored;
    // The list is complete before the first rename, so a clash of kinds throws with the folder
    // untouched.
    for (const fs::path& relative : Differences(staging, folder)) {
        fs::rename(staging / relative, folder / relative);
        restored.push_back(relative.generic_string() +
                           (fs::is_directory(folder / relative) ? "/" : ""));
    }
    fs::remove_all(staging);
    return restored;
}

void RecoverStagedFiles(const fs::path& folder) {
    if (fs::is_directory(folder / CommitFolderName)) {
        MoveEntries(folder / CommitFolderName, folder);
    }
    fs::remove_all(folder / StagingFolderName);
    // Names are gathered first because deleting entries during the iteration would leave it
    // unspecified what the iterator still sees.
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
    std::sort(names.begin(), names.end());
    return names;
}

void CommitStaging(const fs::path& folder) {
    CheckKinds(folder / StagingFolderName, folder);
    // The turning point: before this rename a failure leaves the old set, after it the new one is
    // owed.
    fs::rename(folder / StagingFolderName, folder / CommitFolderName);
    MoveEntries(folder / CommitFolderName, folder);
}

void AbandonStaging(const fs::path& folder) noexcept {
    // The overload with an error code reports failure without throwing a filesystem error.
    std::error_code ignored;
    fs::remove_all(folder / StagingFolderName, ignored);
}
