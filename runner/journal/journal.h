// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "journalformat.h"

// The journal of a run with an output folder: every finished work unit's result is
// appended and synced to disk as the unit completes, so a run stopped at any moment
// (a batch system's time limit, Ctrl+C, a crash) can continue where it stopped.
//
// The file starts with the run's description (one "key value" line per option that
// affects results); each record is the unit's index, its result's bytes and a checksum.
// A record cut short by a kill is ignored and overwritten.
class TJournal {
public:
    static constexpr const char* FileName = "journal.bin";

    // Whether the folder holds a journal. An empty file, or one cut short before the end
    // of its header (a disk that filled up as the journal was started by an earlier
    // version), holds nothing and counts as none.
    static bool ExistsIn(const std::filesystem::path& folder);

    // Whether the folder holds a file of this name that starts as this program's journals
    // do (read no further): the mark of a study folder.
    static bool MarksStudy(const std::filesystem::path& folder);

    // The description and finished units of the folder's journal. Throws
    // std::runtime_error when the file is not a journal.
    using TContents = TJournalContents;
    static TContents Read(const std::filesystem::path& folder);

    // Starts a new journal, replacing any, or continues an existing one after its last
    // whole record. Throws std::runtime_error.
    static TJournal Start(const std::filesystem::path& folder, const std::string& description);
    static TJournal Continue(const std::filesystem::path& folder);

    // Writes a whole journal at once, its units in index order, replacing the file at
    // `path` only when complete: the archive a finished study keeps, so that the same study
    // is recognised and can be extended, and a journal rewritten for more realizations.
    static void Write(const std::filesystem::path& path, const std::string& description,
                      const std::map<long long, std::string>& units);

    TJournal(TJournal&& other) noexcept;
    TJournal& operator=(TJournal&&) = delete;
    ~TJournal();

    // Appends one unit's result and waits until it is on disk.
    void Append(long long unit, const std::string& result);

    // Removes the journal once the run's files are complete, or after a failure that
    // a resumed run would only meet again.
    void Remove();

private:
    TJournal(std::filesystem::path path, int fd) : Path(std::move(path)), Fd(fd) {}

    std::filesystem::path Path;
    int Fd = -1;
};
