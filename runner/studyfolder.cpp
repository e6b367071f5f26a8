// SPDX-License-Identifier: MIT
#include "studyfolder.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <system_error>

#include "outputfiles.h"
#include "resultcodec.h"
#include "rundescription.h"
#include "stagedfiles.h"

namespace fs = std::filesystem;

namespace {

// The journal's line naming the set of files in place: how many realizations made it,
// then the names of the entries it put into the folder.
constexpr const char* PlacedKey = "files";

TInputError OutError(const fs::path& folder, const std::string& why) {
    return TInputError{"--out: '" + folder.string() + "' " + why};
}

// Copies the description without the lines of one key. The space after the key matters: a longer
// key that merely begins with the same letters is kept.
std::string Without(const std::string& description, const std::string& key) {
    std::istringstream in(description);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with(key + ' ')) {
            kept += line + '\n';
        }
    }
    return kept;
}

// Reads the number a text starts with, such as 10 from "10 a.csv b.csv". An empty text, or one
// that starts with no number, gives 0.
long long LeadingCount(const std::string& text) {
    long long count = 0;
    std::from_chars(text.data(), text.data() + text.size(), count);
    return count;
}

// The names are separated by white space, so "10 a.csv b.csv" gives "a.csv" and "b.csv", and an
// empty text gives no names.
std::vector<std::string> PlacedNames(const std::string& placed) {
    std::istringstream in(placed);
    std::vector<std::string> names;
    std::string name;
    in >> name;  // the realization count
    while (in >> name) {
        names.push_back(name);
    }
    return names;
}

// Entries the program itself keeps in the folder. The lock is already taken when CheckForeign
// looks, so its file must not count as foreign.
bool IsOwnEntry(const std::string& name) {
    return name == TFolderLock::FileName || name == TJournal::FileName ||
           name == StagingFolderName || name == CommitFolderName;
}

TFolderLock TakeLock(const fs::path& folder) {
    std::string holder;
    // The lambda lets the lock be set from inside the try. An empty result means that another run
    // holds the folder, and holder then tells which one.
    std::optional<TFolderLock> lock = [&] {
        try {
            return TFolderLock::Take(folder, holder);
        } catch (const TLockFileRefused& refused) {
            throw TInputError{"--out: '" + (folder / TFolderLock::FileName).string() + "' " +
                              refused.what() +
                              ", not a lock file of this program: remove it, or use another "
                              "folder."};
        } catch (const std::system_error& failure) {
            ThrowFolderError(folder, failure.code());
        }
    }();
    if (!lock) {
        throw OutError(folder, "is in use by another run (" + holder +
                                   "): wait for it to end, or use another folder.");
    }
    return std::move(*lock);
}

}  // namespace

TStudyFolder::TStudyFolder(const fs::path& folder, const TRunnerOptions& options, TScanJob& job)
    : Folder(folder), Realizations(job.Realizations) {
    // The place is checked before anything is created, and the lock is taken before anything in
    // the folder is changed.
    CheckOutputPlace(folder, options.Resume);
    Made.emplace(folder);
    Lock.emplace(TakeLock(folder));
    try {
        // Must come before the journal is read: Publish puts the journal into the staged set, so a
        // run killed during the move may have left it there.
        RecoverStagedFiles(folder);
        Decide(options, job);
    } catch (const TInputError&) {
        // These two types go through unchanged because the caller gives them different exit
        // statuses, 2 and 1. Other exceptions are turned into a TInputError below.
        throw;
    } catch (const TOutputError&) {
        throw;
    } catch (const std::exception& failure) {
        throw TInputError{std::string("--out: ") + failure.what()};
    }
    // Reached only when the folder was opened without a throw, so a refused run does not leave a
    // new folder behind.
    Made->Keep();
}

void TStudyFolder::Decide(const TRunnerOptions& options, TScanJob& job) {
    if (!TJournal::ExistsIn(Folder)) {
        fs::remove(Folder / TJournal::FileName);  // empty, or cut short in its header
        CheckForeign();
        return Start(options, job);
    }
    TJournal::TContents contents = TJournal::Read(Folder);
    Placed = DescribedValue(contents.Description, PlacedKey).value_or("");
    RemovePartialFiles(Folder);
    // Remembered before the journal's seed replaces it, for the case that --force starts a new
    // study below.
    const std::uint32_t ownSeed = job.Seed;
    // Without --seed the run adopts the recorded seed before its description is built; a fresh
    // seed would make the same study look like another one.
    if (!options.Seed) {
        job.Seed = DescribedSeed(contents.Description).value_or(job.Seed);
    }
    Description = RunDescription(options.Manifest, job.Seed, job.Realizations);
    const long long before =
        LeadingCount(DescribedValue(contents.Description, "--realizations").value_or(""));
    const long long units = static_cast<long long>(job.Points.size()) * before;
    // Finished means that the files in place were made from the recorded count and that the
    // journal has every unit: 3 points of 10 realizations need units 0 to 29. A study being
    // extended from 10 to 20 still has files of 10, so it counts as unfinished.
    const bool finished = !Placed.empty() && LeadingCount(Placed) == before &&
                          std::all_of(contents.Units.begin(), contents.Units.end(),
                                      [&](const auto& unit) { return unit.first < units; }) &&
                          static_cast<long long>(contents.Units.size()) == units;
    // The realization count is left out of the comparison because a larger one extends the same
    // study; a smaller one is refused by the next test.
    const auto mismatch =
        DescriptionMismatch(contents.Description, Without(Description, "--realizations"), true);
    if (mismatch || job.Realizations < before) {
        // --force replaces the study only without --resume, as the two ask for opposite things.
        // RefuseOther does not return.
        if (!options.Force || options.Resume) {
            RefuseOther(mismatch, options, finished, before, job);
        }
        RemoveStudy();
        job.Seed = ownSeed;  // a new study: never the old one's seed
        return Start(options, job);
    }
    // --force does not help here: the same study, unfinished, is continued only with --resume.
    if (!finished && !options.Resume) {
        throw OutError(Folder, std::string("holds the journal of an unfinished run: continue it "
                                           "with --resume, or delete ") +
                                   TJournal::FileName + " there to start afresh.");
    }
    Take(contents, before, job);
    // A larger count changes the unit numbers, so the journal is rewritten with the new numbers
    // and the new header before any unit is added to it.
    if (job.Realizations > before) {
        std::map<long long, std::string> kept;
        for (const auto& [unit, result] : Finished) {
            kept[unit] = EncodeResult(result);
        }
        TJournal::Write(Folder / TJournal::FileName, Recorded(), kept);
    }
    Complete = finished && job.Realizations == before;
    // A complete study gets no live journal, so Journal() returns null for it.
    if (!Complete) {
        Live.emplace(TJournal::Continue(Folder));
    }
}

// Picks the message by order: --resume with --force first, then another study, and last too few
// realizations, which is the reason left when there is no mismatch.
void TStudyFolder::RefuseOther(const std::optional<std::string>& mismatch,
                               const TRunnerOptions& options, bool finished, long long before,
                               const TScanJob& job) const {
    const std::string fewer = "the journal holds " + std::to_string(before) +
                              " realizations of this study, more than " +
                              std::to_string(job.Realizations);
    if (options.Resume && options.Force) {
        throw TInputError{"--resume --force: --resume continues the study in '" + Folder.string() +
                          "' and --force replaces it, but " + mismatch.value_or(fewer) +
                          ": drop --resume to replace it, or give its options to continue it."};
    }
    if (mismatch && options.Resume && !finished) {
        throw TInputError{"--resume: " + *mismatch + "; resume with the same options."};
    }
    if (mismatch) {
        throw OutError(Folder, "holds another study (" + *mismatch +
                                   "): use another folder, or --force to replace it.");
    }
    throw TInputError{"--realizations: '" + Folder.string() + "' holds " + std::to_string(before) +
                      " realizations of this study; " + std::to_string(job.Realizations) +
                      " would discard finished ones: use another folder, or --force to start "
                      "afresh."};
}

void TStudyFolder::Start(const TRunnerOptions& options, const TScanJob& job) {
    // Built again because Decide may have put the run's own seed back since the last time.
    Description = RunDescription(options.Manifest, job.Seed, job.Realizations);
    try {
        Live.emplace(TJournal::Start(Folder, Recorded()));
    } catch (const std::runtime_error& failure) {
        throw TOutputError{std::string("--out: cannot start the journal: ") + failure.what() +
                           ": make room, or choose another folder; nothing was left there."};
    }
}

// The line of placed files is added only once a set is in place, so a header without it marks a
// study that has published nothing yet.
std::string TStudyFolder::Recorded() const {
    return Placed.empty() ? Description : Description + PlacedKey + ' ' + Placed + '\n';
}

void TStudyFolder::CheckForeign() const {
    const std::vector<std::string> ours = PlacedNames(Placed);
    std::vector<std::string> foreign;
    for (const fs::directory_entry& entry : fs::directory_iterator(Folder)) {
        const std::string name = entry.path().filename().string();
        if (!IsOwnEntry(name) && std::find(ours.begin(), ours.end(), name) == ours.end()) {
            foreign.push_back(name);
        }
    }
    if (foreign.empty()) {
        return;
    }
    // Directory order is unspecified; sorting makes the message name the same entry each time.
    std::sort(foreign.begin(), foreign.end());
    throw TInputError{"--out: '" + Folder.string() +
                      "' holds files of no study of this program ('" + foreign.front() + "'" +
                      (foreign.size() > 1 ? " and " + std::to_string(foreign.size() - 1) + " more"
                                          : std::string()) +
                      "): use an empty or new folder."};
}

void TStudyFolder::RemoveStudy() {
    for (const std::string& name : PlacedNames(Placed)) {
        fs::remove_all(Folder / name);
    }
    // The journal goes last: if the removal is cut short, it still names the study's entries, and
    // a later --force can finish the job.
    fs::remove(Folder / TJournal::FileName);
    Placed.clear();
}

// The finished units of the journal, renumbered for this run's realization count: unit
// u of a study of R realizations is realization u % R of point u / R.
void TStudyFolder::Take(TJournal::TContents& contents, long long before, const TScanJob& job) {
    const long long units = static_cast<long long>(job.Points.size()) * before;
    for (auto& [unit, bytes] : contents.Units) {
        if (unit >= 0 && unit < units) {
            // Going from 10 to 20 realizations, unit 13 is realization 3 of point 1 and becomes 13
            // / 10 * 20 + 13 % 10 = 23. Point 0 keeps its numbers.
            const long long renumbered = unit / before * job.Realizations + unit % before;
            Finished.emplace_back(renumbered, DecodeResult(bytes));
        }
    }
}

// Builds the whole new set in staging, journal included, and moves it in one commit. A failure at
// any step drops the staging folder and restores Placed.
void TStudyFolder::Publish(const std::function<void(const fs::path&)>& write,
                           const std::vector<const TRealizationResult*>& results) {
    const fs::path staging = StartStaging(Folder);
    const std::string before = Placed;
    try {
        write(staging);
        std::string placed = std::to_string(Realizations);
        // The names are collected before the journal is staged, so the list holds the study's
        // files and not the journal.
        for (const std::string& name : StagedNames(Folder)) {
            placed += ' ' + name;
        }
        std::map<long long, std::string> units;
        for (std::size_t unit = 0; unit < results.size(); ++unit) {
            // A null entry is a unit without a result; it is left out of the archive, so a later
            // run can see that it is still to be computed.
            if (results[unit] != nullptr) {
                units[static_cast<long long>(unit)] = EncodeResult(*results[unit]);
            }
        }
        CheckUntouched(PlacedNames(before));
        Placed = placed;
        // The journal is committed together with the files it names, so that its header matches
        // the set in place.
        TJournal::Write(staging / TJournal::FileName, Recorded(), units);
        // The live journal is closed before the commit puts the archive in its place.
        Live.reset();
        CommitStaging(Folder);
    } catch (...) {
        Placed = before;
        AbandonStaging(Folder);
        throw;
    }
}

// Entries that are not the study's stay as they are: the new set may not replace one.
void TStudyFolder::CheckUntouched(const std::vector<std::string>& previous) const {
    for (const std::string& name : StagedNames(Folder)) {
        // symlink_status does not follow links, so a link with a missing target also counts as an
        // entry that would be replaced.
        if (fs::exists(fs::symlink_status(Folder / name)) &&
            std::find(previous.begin(), previous.end(), name) == previous.end()) {
            throw std::runtime_error("'" + (Folder / name).string() +
                                     "' is not this study's, and the new files would replace "
                                     "it: move it away");
        }
    }
}

// Writes no journal, since a complete study's journal already holds every result. A failure drops
// the staging folder and is passed on.
std::vector<std::string> TStudyFolder::Heal(const std::function<void(const fs::path&)>& write) {
    const fs::path staging = StartStaging(Folder);
    try {
        write(staging);
        return RestoreFromStaging(Folder);
    } catch (...) {
        AbandonStaging(Folder);
        throw;
    }
}
