// SPDX-License-Identifier: MIT
#include "outputplace.h"

#include <cerrno>

#include "folderlock.h"
#include "journal.h"
#include "runparameters.h"

namespace fs = std::filesystem;

namespace {

// A folder above the given one as the user would name it: the given path's own parent
// when that is the same folder, else the full path.
fs::path AsGiven(const fs::path& folder, const fs::path& above) {
    std::error_code error;
    fs::path named = folder.lexically_normal();
    // A trailing slash leaves an empty last component, dropped here so that "runs/a/" is walked as
    // "runs/a".
    if (named.filename().empty()) {
        named = named.parent_path();
    }
    for (; !named.empty(); named = named.parent_path()) {
        // `above` is canonical, so each shortened name is resolved before comparing: from /home/u,
        // "runs/a/b" with /home/u/runs above yields "runs". A relative name runs out at the
        // working directory, and a folder higher up is then named in full.
        if (fs::weakly_canonical(fs::absolute(named), error) == above && !error) {
            return named;
        }
        // The root is its own parent, so without this an absolute path could loop forever.
        if (named == named.parent_path()) {
            break;
        }
    }
    return above;
}

// The nearest folder above `folder` that holds a study, with what marks it.
std::optional<std::pair<fs::path, std::string>> EnclosingStudy(const fs::path& folder) {
    std::error_code error;
    const fs::path full = fs::weakly_canonical(fs::absolute(folder), error);
    if (error) {
        return std::nullopt;
    }
    // Begins at the parent, so the folder's own journal or lock is no objection, and stops before
    // testing the root.
    for (fs::path above = full.parent_path(); above != above.root_path();
         above = above.parent_path()) {
        if (TJournal::MarksStudy(above)) {
            return std::pair(AsGiven(folder, above), std::string("its journal"));
        }
        // Looks at the entry itself without following a link, so a link whose target is gone still
        // counts.
        if (fs::exists(fs::symlink_status(above / TFolderLock::FileName, error))) {
            return std::pair(AsGiven(folder, above), std::string("locked by a run"));
        }
    }
    return std::nullopt;
}

std::string Quoted(const std::string& text) {
    std::string quoted(1, '\'');
    return quoted.append(text).append(1, '\'');
}

}  // namespace

void CheckOutputPlace(const fs::path& folder, bool resuming) {
    const std::string named = Quoted(folder.string());
    std::error_code error;
    const fs::file_status status = fs::symlink_status(folder, error);
    // A dangling link comes first: the link itself exists but its target is no directory, so the
    // next check would report it as a file.
    if (fs::is_symlink(status) && !fs::exists(folder, error)) {
        throw TInputError{"--out: " + named + " is a symbolic link to '" +
                          fs::read_symlink(folder, error).string() + "', which does not exist."};
    }
    // Only the second status follows links: a link to a directory passes, as does a name that does
    // not exist yet.
    if (fs::exists(status) && !fs::is_directory(fs::status(folder, error))) {
        throw TInputError{"--out: " + named + " is a file, not a folder: choose another name."};
    }
    if (const auto study = EnclosingStudy(folder)) {
        throw TInputError{"--out: " + named + " lies inside the study folder '" +
                          study->first.string() + "' (" + study->second +
                          "): choose a folder outside every study."};
    }
    if (resuming && !fs::exists(folder, error)) {
        throw TInputError{"--resume: " + named +
                          " does not exist, so there is no run to continue: check the name, or "
                          "drop --resume to start the study."};
    }
    if (resuming && !TJournal::ExistsIn(folder)) {
        throw TInputError{"--resume: " + named + " holds no journal (" + TJournal::FileName +
                          ") of a run to continue: check the name, or drop --resume to start "
                          "the study."};
    }
}

TMadeFolders::TMadeFolders(const fs::path& folder) {
    std::error_code error;
    // Recorded before creation, while missing folders can still be told from existing ones: for
    // "a/b/c" with only "a" present, Made becomes {"a/b", "a/b/c"}.
    for (fs::path missing = folder; !missing.empty() && !fs::exists(missing, error);
         missing = missing.parent_path()) {
        Made.insert(Made.begin(), missing);
        if (missing == missing.parent_path()) {
            break;
        }
    }
    fs::create_directories(folder, error);
    if (error) {
        ThrowFolderError(folder, error);
    }
}

TMadeFolders::~TMadeFolders() {
    // Innermost first, since a parent can go only once its child has; after Keep the list is empty
    // and nothing is removed.
    for (auto made = Made.rbegin(); made != Made.rend(); ++made) {
        std::error_code ignored;
        fs::remove(*made, ignored);  // only an empty folder goes
    }
}

void ThrowFolderError(const fs::path& folder, const std::error_code& error) {
    const std::string why = "--out: cannot write to '" + folder.string() + "': " + error.message();
    const int code = error.value();
    // These codes concern the path itself, such as a component that is a file or links that loop;
    // others, such as ENOSPC or EACCES, fall through to TOutputError.
    if (code == ENOTDIR || code == EEXIST || code == ELOOP || code == ENAMETOOLONG) {
        throw TInputError{why + ": choose another folder."};
    }
    throw TOutputError{why +
                       ": choose a folder where files can be written, or make room; "
                       "nothing was left there."};
}
