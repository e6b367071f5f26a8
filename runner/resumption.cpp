// SPDX-License-Identifier: MIT
#include "resumption.h"

#include "outputfiles.h"
#include "resultcodec.h"
#include "rundescription.h"

namespace {

// Opens the journal of a run, either a fresh one or that of a stopped run together with its
// finished results. StartJournal chooses by what the folder holds and by --resume, and Continue
// does the resuming. A resumed run may take over the journal's seed, so `job` can change here and
// its seed should be used only afterwards.
std::string Description(const TRunnerOptions& options, const TScanJob& job) {
    return RunDescription(options.Parameters, job.Seed, job.Realizations,
                          {options.IndependentPoints, options.MapsOfEvery, options.SnapshotsText});
}

TResumption Continue(const std::filesystem::path& folder, const TRunnerOptions& options,
                     TScanJob& job) {
    TJournal::TContents contents = TJournal::Read(folder);
    if (!options.Seed) {
        // Must come before the comparison, because Description writes job.Seed into the text
        // compared. A seed given explicitly is kept and has to match.
        job.Seed = DescribedSeed(contents.Description).value_or(job.Seed);
    }
    if (const auto mismatch =
            DescriptionMismatch(contents.Description, Description(options, job), true)) {
        throw TInputError{"--resume: " + *mismatch + "; resume with the same options."};
    }
    // Comes after the comparison, so that a refused resume leaves the folder's files as they were.
    RemovePartialFiles(folder);  // a kill while the stopped run wrote its files
    std::vector<std::pair<long long, TRealizationResult>> done;
    for (auto& [unit, bytes] : contents.Units) {
        // Units outside the job are dropped: 2 points of 10 realizations accept 0 to 19.
        if (unit >= 0 && unit < job.UnitCount()) {
            done.emplace_back(unit, DecodeResult(bytes));
        }
    }
    // The journal is reopened last, once all kept results have been decoded.
    return TResumption{TJournal::Continue(folder), std::move(done)};
}

}  // namespace

TResumption StartJournal(const std::filesystem::path& folder, const TRunnerOptions& options,
                         TScanJob& job) {
    // Tested before --resume is looked at, so --resume in a folder without a journal simply starts
    // a new run.
    if (!TJournal::ExistsIn(folder)) {
        try {
            return TResumption{TJournal::Start(folder, Description(options, job)), {}};
        } catch (const std::exception& error) {
            throw TInputError{std::string("--out: ") + error.what()};
        }
    }
    // Continuing has to be asked for, so that a repeated command neither overwrites nor silently
    // extends earlier work.
    if (!options.Resume) {
        throw TInputError{"--out: '" + folder.string() +
                          "' holds the journal of an unfinished run: continue it with --resume, "
                          "or delete " +
                          TJournal::FileName + " there to start afresh."};
    }
    try {
        return Continue(folder, options, job);
    } catch (const std::exception& error) {
        throw TInputError{std::string("--resume: ") + error.what()};
    }
}
