// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commandline.h"
#include "folderlock.h"
#include "journal.h"
#include "outputplace.h"
#include "scanjob.h"

// An output folder belongs to one study. Opening it checks where it lies (never inside
// another study), takes its lock for the whole run, finishes or undoes what a killed run
// left, and compares the study recorded in the folder's journal (its manifest) with this
// run's:
// - no journal and nothing else: a new study;
// - the same study, complete: "already done", nothing to compute; its files are checked
//   against the journal and healed;
// - the same study, unfinished: continued with --resume, refused without it;
// - the same study with more realizations: extended, keeping the finished ones;
// - another study, fewer realizations or files of no study of this program: refused,
//   unless --force removes the old study's files (and only those) first. Entries that
//   are not the study's are left alone in a folder that has a journal.
// The journal stays after the files are written, rewritten in unit order as the study's
// archive, so that the study is recognised, healed and extended later.
class TStudyFolder {
public:
    // Throws TInputError naming --out, --resume or --realizations, or TOutputError when
    // the folder cannot be written; either way a folder it made is taken away again. The
    // job takes the journal's seed when none was given and the study continues.
    TStudyFolder(const std::filesystem::path& folder, const TRunnerOptions& options, TScanJob& job);

    // The study's files are in place and every unit is done.
    bool AlreadyDone() const { return Complete; }
    // The units finished before this run, by index.
    std::vector<std::pair<long long, TRealizationResult>> TakeFinished() {
        return std::move(Finished);
    }
    TJournal* Journal() { return Live ? &*Live : nullptr; }

    // Writes the study's files with `write` into a staging folder, adds the archive of
    // every unit that has a result, and moves the set into place. Throws
    // std::runtime_error or std::filesystem::filesystem_error, leaving the previous set.
    void Publish(const std::function<void(const std::filesystem::path&)>& write,
                 const std::vector<const TRealizationResult*>& results);

    // A done study: writes its files with `write` into a staging folder and puts each one
    // that is missing or differs from the one in place into place. Returns their names
    // (a whole folder ends in '/'), none when every file was intact.
    std::vector<std::string> Heal(const std::function<void(const std::filesystem::path&)>& write);

private:
    void Decide(const TRunnerOptions& options, TScanJob& job);
    [[noreturn]] void RefuseOther(const std::optional<std::string>& mismatch,
                                  const TRunnerOptions& options, bool finished, long long before,
                                  const TScanJob& job) const;
    void Start(const TRunnerOptions& options, const TScanJob& job);
    std::string Recorded() const;  // the journal's header: the study and the set in place
    void CheckForeign() const;
    void CheckUntouched(const std::vector<std::string>& previous) const;
    void RemoveStudy();
    void Take(TJournal::TContents& contents, long long before, const TScanJob& job);

    std::filesystem::path Folder;
    long long Realizations = 1;
    std::optional<TMadeFolders> Made;  // before the lock: its file goes first
    std::optional<TFolderLock> Lock;
    std::string Description;  // this run's study
    std::string Placed;       // the "files" line of the set in place: realizations, names
    bool Complete = false;
    std::optional<TJournal> Live;
    std::vector<std::pair<long long, TRealizationResult>> Finished;
};
