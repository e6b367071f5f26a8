// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A study's files are written into a staging folder inside the output folder and moved
// into place together only when every one is complete, so the folder always holds one
// whole set: the previous one after any failure, the new one after success. Once the
// staging folder is renamed to its committed name the move is decided; a kill in the
// middle of it is finished by the next run.

inline constexpr const char* StagingFolderName = ".exchange-bias-run-staging";
inline constexpr const char* CommitFolderName = ".exchange-bias-run-commit";

// Finishes a decided move, then removes an unfinished staging folder and what a killed
// write left at the folder's top: temporary files and probes. Throws
// std::filesystem::filesystem_error.
void RecoverStagedFiles(const std::filesystem::path& folder);

// A new, empty staging folder, replacing any.
std::filesystem::path StartStaging(const std::filesystem::path& folder);

// The names the staging folder holds, sorted.
std::vector<std::string> StagedNames(const std::filesystem::path& folder);

// Moves every staged entry into the folder, replacing an entry of the same name. Throws
// std::runtime_error before anything moves when a file would replace a folder or the
// other way round.
void CommitStaging(const std::filesystem::path& folder);

// Removes the staging folder after a failure; never throws.
void AbandonStaging(const std::filesystem::path& folder) noexcept;

// Compares every staged file with the one in place and moves each that is missing or
// differs into place by one rename (a missing folder as a whole), then removes the staging
// folder. Returns the restored names relative to the folder, sorted; a folder's ends in
// '/'. Throws std::runtime_error before anything moves when a file would replace a folder
// or the other way round.
std::vector<std::string> RestoreFromStaging(const std::filesystem::path& folder);
