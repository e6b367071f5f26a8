// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <utility>
#include <vector>

#include "commandline.h"
#include "journal.h"
#include "scanjob.h"

// What a run with an output folder starts from: its journal, and the units a stopped
// run already finished.
struct TResumption {
    TJournal Journal;
    std::vector<std::pair<long long, TRealizationResult>> Done;
};

// Starts a new journal in the folder or, with --resume, continues the one there after
// checking that it was written for the same options; the job takes the journal's seed
// when none was given. A journal found without --resume is refused: an unfinished run
// is never thrown away by accident. Throws TInputError naming --out or --resume.
TResumption StartJournal(const std::filesystem::path& folder, const TRunnerOptions& options,
                         TScanJob& job);
