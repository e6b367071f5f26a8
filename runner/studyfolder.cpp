// SPDX-License-Identifier: MIT
#include "studyfolder.h"

#include <algorithm>
#include <charconv>
#include <sstream>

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

long long LeadingCount(const std::string& text) {
    long long count = 0;
    std::from_chars(text.data(), text.data() + text.size(), count);
    return count;
}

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

bool IsOwnEntry(const std::string& name) {
    return name == TFolderLock::FileName || name == TJournal::FileName ||
           name == StagingFolderName || name == CommitFolderName;
}

std::optional<TFolderLock> TakeLock(const fs::path& folder) {
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(folder, error)) && !fs::exists(folder, error)) {
        throw OutError(folder, "is a symbolic link to '" + fs::read_symlink(folder).string() +
                                   "', which does not exist.");
    }
    std::string holder;
    std::optional<TFolderLock> lock;
    try {
        fs::create_directories(folder);
        if (auto taken = TFolderLock::Take(folder, holder)) {
            lock.emplace(std::move(*taken));
        }
    } catch (const std::exception& failure) {
        const std::string why = failure.what();
        const auto colon = why.rfind(": ");
        throw TInputError{"--out: cannot write to '" + folder.string() +
                          "': " + (colon == std::string::npos ? why : why.substr(colon + 2))};
    }
    if (!lock) {
        throw OutError(folder, "is in use by another run (" + holder +
                                   "): wait for it to end, or use another folder.");
    }
    return lock;
}

}  // namespace

TStudyFolder::TStudyFolder(const fs::path& folder, const TRunnerOptions& options, TScanJob& job)
    : Folder(folder), Realizations(job.Realizations), Lock(TakeLock(folder)) {
    try {
        RecoverStagedFiles(folder);
        Decide(options, job);
    } catch (const std::exception& failure) {
        throw TInputError{std::string("--out: ") + failure.what()};
    }
}

void TStudyFolder::Decide(const TRunnerOptions& options, TScanJob& job) {
    if (!TJournal::ExistsIn(Folder)) {
        fs::remove(Folder / TJournal::FileName);  // empty, or cut short in its header
        CheckForeign();
        return Start(options, job);
    }
    TJournal::TContents contents = TJournal::Read(Folder);
    Placed = DescribedValue(contents.Description, PlacedKey).value_or("");
    CheckForeign();
    RemovePartialFiles(Folder);
    if (!options.Seed) {
        job.Seed = DescribedSeed(contents.Description).value_or(job.Seed);
    }
    Description = RunDescription(options.Manifest, job.Seed, job.Realizations);
    const long long before =
        LeadingCount(DescribedValue(contents.Description, "--realizations").value_or(""));
    const long long units = static_cast<long long>(job.Points.size()) * before;
    const bool finished = !Placed.empty() && LeadingCount(Placed) == before &&
                          std::all_of(contents.Units.begin(), contents.Units.end(),
                                      [&](const auto& unit) { return unit.first < units; }) &&
                          static_cast<long long>(contents.Units.size()) == units;
    const auto mismatch =
        DescriptionMismatch(contents.Description, Without(Description, "--realizations"), true);
    if (mismatch || job.Realizations < before) {
        if (!options.Force) {
            RefuseOther(mismatch, options.Resume && !finished, before, job);
        }
        RemoveStudy();
        return Start(options, job);
    }
    if (!finished && !options.Resume) {
        throw OutError(Folder, std::string("holds the journal of an unfinished run: continue it "
                                           "with --resume, or delete ") +
                                   TJournal::FileName + " there to start afresh.");
    }
    Take(contents, before, job);
    if (job.Realizations > before) {
        std::map<long long, std::string> kept;
        for (const auto& [unit, result] : Finished) {
            kept[unit] = EncodeResult(result);
        }
        TJournal::Write(Folder / TJournal::FileName, Recorded(), kept);
    }
    Complete = finished && job.Realizations == before;
    if (!Complete) {
        Live.emplace(TJournal::Continue(Folder));
    }
}

void TStudyFolder::RefuseOther(const std::optional<std::string>& mismatch, bool resuming,
                               long long before, const TScanJob& job) const {
    if (mismatch && resuming) {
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
    Description = RunDescription(options.Manifest, job.Seed, job.Realizations);
    Live.emplace(TJournal::Start(Folder, Recorded()));
}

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
    fs::remove(Folder / TJournal::FileName);
    Placed.clear();
}

// The finished units of the journal, renumbered for this run's realization count: unit
// u of a study of R realizations is realization u % R of point u / R.
void TStudyFolder::Take(TJournal::TContents& contents, long long before, const TScanJob& job) {
    const long long units = static_cast<long long>(job.Points.size()) * before;
    for (auto& [unit, bytes] : contents.Units) {
        if (unit >= 0 && unit < units) {
            const long long renumbered = unit / before * job.Realizations + unit % before;
            Finished.emplace_back(renumbered, DecodeResult(bytes));
        }
    }
}

void TStudyFolder::Publish(const std::function<void(const fs::path&)>& write,
                           const std::vector<const TRealizationResult*>& results) {
    const fs::path staging = StartStaging(Folder);
    const std::string before = Placed;
    try {
        write(staging);
        std::string placed = std::to_string(Realizations);
        for (const std::string& name : StagedNames(Folder)) {
            placed += ' ' + name;
        }
        std::map<long long, std::string> units;
        for (std::size_t unit = 0; unit < results.size(); ++unit) {
            if (results[unit] != nullptr) {
                units[static_cast<long long>(unit)] = EncodeResult(*results[unit]);
            }
        }
        Placed = placed;
        TJournal::Write(staging / TJournal::FileName, Recorded(), units);
        Live.reset();
        CommitStaging(Folder);
    } catch (...) {
        Placed = before;
        AbandonStaging(Folder);
        throw;
    }
}
