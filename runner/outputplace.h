// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// An output that cannot be written (a full disk, no permission): exit status 1. The
// message is one line naming --out.
struct TOutputError {
    std::string Message;
};

// The checks on an --out folder made before anything is created there. A study folder is
// never made inside another study's folder (one holding our journal or lock, at any
// depth above), since the outer study would then hold files of no study; --resume needs
// a journal to continue. Throws TInputError naming --out or --resume.
void CheckOutputPlace(const std::filesystem::path& folder, bool resuming);

// Creates the folder and its missing parents, and takes away again those it made (when
// they are still empty) unless the study was kept: a run refused or failed before its
// first file leaves no folder behind. Throws TInputError when the path cannot be a folder,
// TOutputError when the system refuses to make it.
class TMadeFolders {
public:
    explicit TMadeFolders(const std::filesystem::path& folder);
    TMadeFolders(const TMadeFolders&) = delete;
    TMadeFolders& operator=(const TMadeFolders&) = delete;
    ~TMadeFolders();

    void Keep() { Made.clear(); }

private:
    std::vector<std::filesystem::path> Made;  // outermost first
};

// The refusal for an error of the system met while making or writing the folder: a path
// that cannot be a folder is the user's to change (TInputError), anything else an
// output that cannot be written (TOutputError).
[[noreturn]] void ThrowFolderError(const std::filesystem::path& folder,
                                   const std::error_code& error);
