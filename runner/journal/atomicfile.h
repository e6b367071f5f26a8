// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

// Writes the file under a temporary name in the same folder and renames it when it is
// complete, so the name never holds a partial file. Throws std::runtime_error.
void WriteFileAtomically(const std::filesystem::path& path, const std::string& contents);

// Removes what WriteFileAtomically leaves when the process is killed mid-write: its
// temporary files in the folder and below. Throws std::filesystem::filesystem_error.
void RemovePartialFiles(const std::filesystem::path& folder);

// Whether a file name is one of WriteFileAtomically's temporary names.
bool IsPartialFileName(const std::string& name);
