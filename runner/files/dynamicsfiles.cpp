// SPDX-License-Identifier: MIT
#include "dynamicsfiles.h"

#include "avalanchesummary.h"
#include "fullprecision.h"
#include "outputfiles.h"
#include "statistics.h"
#include "studysummary.h"

#include <array>
#include <cstdio>

namespace {

using Json = nlohmann::ordered_json;

// Any value other than Descending gives "up". All the CSV files here take their branch column from
// this function.
const char* BranchName(TSweepBranch branch) {
    return branch == TSweepBranch::Descending ? "down" : "up";
}

// An absent value becomes an explicit null, so the key stays in the JSON and readers find the same
// set of keys.
Json Number(const std::optional<double>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// The results of later loop `later` (0 for the second loop) of every realization.
std::vector<TRealizationResult> LaterLoop(std::span<const TRealizationResult> results,
                                          std::size_t later) {
    // Copies one loop out of each realization so that Summarize can treat it like a first loop.
    // Every result must hold more than `later` later loops, as the index is not checked. The order
    // of the realizations is kept.
    std::vector<TRealizationResult> loop;
    loop.reserve(results.size());
    for (const TRealizationResult& result : results) {
        loop.push_back(result.LaterLoops[later]);
    }
    return loop;
}

// The shapes are measured only when each avalanche is kept.
Json AvalancheJson(const TAvalancheSummary& summary, bool shapes) {
    // Index 0 of the per-branch arrays is the descending branch and index 1 the ascending one;
    // DynamicsTableLines reads them the same way. Without shapes the duration and spanning keys
    // are left out altogether, not set to null, so a reader can tell "not measured" from "no
    // value".
    Json json = Json::object();
    for (std::size_t b = 0; b < 2; ++b) {
        Json branch{{"avalanches", summary.Total.Avalanches[b]},
                    {"reversals", summary.Total.Reversals[b]},
                    {"mean_size", Number(summary.MeanSize[b])}};
        if (shapes) {
            branch["mean_duration"] = Number(summary.MeanDuration[b]);
            branch["spanning"] = summary.Total.Spanning[b];
        }
        json[b == 0 ? "descending" : "ascending"] = branch;
    }
    json["mean_size"] = Number(summary.MeanSizeBothBranches);
    return json;
}

// Writes one row per sample, ordered by realization, then loop, then branch with the descending
// one first. RealizationColumns has to supply the first two columns with their trailing comma,
// since none is added here.
std::string LoopsCsv(const TStudy& study, std::span<const TRealizationResult> results) {
    std::string csv = "realization,seed,loop,branch,step,field,magnetization\n";
    for (std::size_t r = 0; r < results.size(); ++r) {
        const auto add = [&](std::size_t loop, const TRealizationResult& result) {
            for (const TSweepBranch branch : {TSweepBranch::Descending, TSweepBranch::Ascending}) {
                const auto& points = branch == TSweepBranch::Descending ? result.Down : result.Up;
                // The step starts again from 0 in each branch of each loop.
                std::size_t k = 0;
                for (const TLoopSample point : points) {
                    csv += RealizationColumns(study, r) + std::to_string(loop) + ',' +
                           BranchName(branch) + ',' + std::to_string(k++) + ',' +
                           ShortestText(point.Field) + ',' + ShortestText(point.Magnetization) +
                           '\n';
                }
            }
        };
        // The realization's own branches are loop 0, and LaterLoops[i] is loop i + 1. With two
        // later loops the file therefore numbers them 0, 1 and 2.
        add(0, results[r]);
        for (std::size_t later = 0; later < results[r].LaterLoops.size(); ++later) {
            add(later + 1, results[r].LaterLoops[later]);
        }
    }
    return csv;
}

// The rows keep the order in which each realization stored its avalanches. A result without any
// adds no row, and the header is written even when there are none at all.
std::string AvalanchesCsv(const TStudy& study, std::span<const TRealizationResult> results) {
    std::string csv = "realization,seed,loop,branch,field,size,duration,spans\n";
    for (std::size_t r = 0; r < results.size(); ++r) {
        for (const TAvalanche& avalanche : results[r].Avalanches) {
            csv += RealizationColumns(study, r) + std::to_string(avalanche.Loop) + ',' +
                   BranchName(avalanche.Branch) + ',' + ShortestText(avalanche.Field) + ',' +
                   std::to_string(avalanche.Size) + ',' + std::to_string(avalanche.Shape.Duration) +
                   ',' + (avalanche.Shape.Spans ? '1' : '0') + '\n';
        }
    }
    return csv;
}

// avalanche-sizes.csv, or with "duration" avalanche-durations.csv.
std::string AvalancheBinsCsv(const std::vector<TAvalancheBin>& bins, const std::string& name) {
    // The name only changes the column titles. Bins of durations use the same type, so their
    // SizeMin and SizeMax then hold durations.
    std::string csv = "branch," + name + "_min," + name + "_max,count,density\n";
    for (const TAvalancheBin& bin : bins) {
        // The conversion to std::string is needed: adding a character to the bare pointer would
        // move the pointer instead of joining text.
        csv += std::string(BranchName(bin.Branch)) + ',' + std::to_string(bin.SizeMin) + ',' +
               std::to_string(bin.SizeMax) + ',' + std::to_string(bin.Count) + ',' +
               ShortestText(bin.Density) + '\n';
    }
    return csv;
}

// Ends a table row without the padding of its last column.
void EndRow(std::string& table) {
    // Strips blanks from the end of the whole table, yet cannot reach into an earlier row, because
    // the newline closing that row stops the search. If the table held nothing but blanks, the
    // npos result plus 1 wraps to 0 and clears it.
    table.erase(table.find_last_not_of(' ') + 1);
    table += '\n';
}

// One row per loop (the first one included, for comparison): the means of the loop
// figures over the realizations; summary.json has their errors and counts.
std::string LaterLoopsTable(const TStudy& study, std::span<const TRealizationResult> results) {
    // With a single loop there is nothing to compare, and without realizations there is nothing to
    // average; the empty text adds no lines for the caller.
    if (study.Dynamics.Loops < 2 || results.empty()) {
        return "";
    }
    constexpr std::array<TResearchFigure, 4> shown{
        TResearchFigure::BiasField, TResearchFigure::CoerciveField, TResearchFigure::RemanenceShift,
        TResearchFigure::LoopArea};
    char line[160];
    std::string table;
    std::snprintf(line, sizeof line, "%-6s", "loop");
    table += line;
    for (const TResearchFigure figure : shown) {
        // The title and the rows share these widths, 6 for the loop and a blank plus 24 for each
        // figure, so both formats must change together. A longer text is not cut to 24 characters
        // but pushes the rest of its row to the right.
        std::snprintf(line, sizeof line, " %-24s",
                      ResearchFigureKeys[static_cast<std::size_t>(figure)]);
        table += line;
    }
    EndRow(table);
    const auto row = [&](int loop, const TStudySummary& summary) {
        std::snprintf(line, sizeof line, "%-6d", loop);
        table += line;
        for (const TResearchFigure figure : shown) {
            const std::optional<double>& mean =
                summary.Research[static_cast<std::size_t>(figure)].Mean;
            // The temporary string lives until the end of this full expression, so its characters
            // are still valid while snprintf copies them. A figure without a mean shows as "-".
            std::snprintf(line, sizeof line, " %-24s", mean ? ShortestText(*mean).c_str() : "-");
            table += line;
        }
        EndRow(table);
    };
    // Loop 0 is summarized from the results themselves. Loop n comes from LaterLoops[n - 1], hence
    // the subtraction below: loop 1 reads index 0.
    row(0, Summarize(study, results));
    for (int loop = 1; loop < study.Dynamics.Loops; ++loop) {
        row(loop, Summarize(study, LaterLoop(results, static_cast<std::size_t>(loop - 1))));
    }
    return table;
}

}  // namespace

void AddDynamicsSummary(nlohmann::ordered_json& json, const TStudy& study,
                        std::span<const TRealizationResult> results) {
    const TDynamicsOptions& options = study.Dynamics;
    json["dynamics"] = DynamicsJson(options);
    // Every later loop with the first loop's figures: the window's, the research figures
    // and those of its mean loop.
    if (options.Loops > 1) {
        // Holds Loops - 1 entries, starting with loop 1, as the first loop's figures do not belong
        // to this list. For three loops the entries are numbered 1 and 2.
        Json loops = Json::array();
        for (int loop = 1; loop < options.Loops; ++loop) {
            Json one{{"loop", loop}};
            // The figures are added to the object that already holds the loop number, so each
            // entry is flat and starts with "loop".
            AddSummaryFigures(
                one, Summarize(study, LaterLoop(results, static_cast<std::size_t>(loop - 1))));
            loops.push_back(one);
        }
        json["later_loops"] = loops;
    }
    // The other dynamics get no "avalanches" key at all.
    if (options.Dynamics == TDynamics::Adiabatic) {
        json["avalanches"] = AvalancheJson(SummarizeAvalanches(results), options.KeepAvalanches);
    }
}

std::string DynamicsTableLines(const TStudy& study,
                               std::span<const TRealizationResult> results) {
    // The loop table comes first and does not depend on the kind of dynamics; the avalanche lines
    // follow for the adiabatic one alone.
    std::string lines = LaterLoopsTable(study, results);
    if (study.Dynamics.Dynamics != TDynamics::Adiabatic) {
        return lines;
    }
    const TAvalancheSummary summary = SummarizeAvalanches(results);
    const auto text = [](const std::optional<double>& value) {
        return value ? ShortestText(*value) : std::string("-");
    };
    // The count in brackets is the sum over both branches, while the two means beside it are
    // separate. With 3 avalanches down and 4 up it reads "7 avalanches".
    lines += "mean avalanche size: " + text(summary.MeanSizeBothBranches) + " (down " +
             text(summary.MeanSize[0]) + ", up " + text(summary.MeanSize[1]) + "; " +
             std::to_string(summary.Total.Avalanches[0] + summary.Total.Avalanches[1]) +
             " avalanches)\n";
    if (study.Dynamics.KeepAvalanches) {
        const TAvalancheTally& total = summary.Total;
        lines += "mean avalanche duration: down " + text(summary.MeanDuration[0]) + ", up " +
                 text(summary.MeanDuration[1]) + "; spanning avalanches: down " +
                 std::to_string(total.Spanning[0]) + ", up " + std::to_string(total.Spanning[1]) +
                 '\n';
    }
    return lines;
}

void WriteDynamicsFiles(const std::filesystem::path& folder, const TStudy& study,
                        std::span<const TRealizationResult> results) {
    const TDynamicsOptions& options = study.Dynamics;
    // Written for any dynamics with more than one loop, so this has to stay ahead of the return
    // below.
    if (options.Loops > 1) {
        WriteFileAtomically(folder / "loops.csv", LoopsCsv(study, results));
    }
    if (options.Dynamics != TDynamics::Adiabatic) {
        return;
    }
    // Summarized once, as the duration bins and the size bins both come from it.
    const TAvalancheSummary summary = SummarizeAvalanches(results);
    if (options.KeepAvalanches) {
        WriteFileAtomically(folder / "avalanches.csv", AvalanchesCsv(study, results));
        WriteFileAtomically(folder / "avalanche-durations.csv",
                            AvalancheBinsCsv(summary.DurationBins, "duration"));
    }
    // Needs no kept avalanches, unlike the two files above, so every adiabatic study that gets
    // this far has its sizes.
    WriteFileAtomically(folder / "avalanche-sizes.csv", AvalancheBinsCsv(summary.Bins, "size"));
}
