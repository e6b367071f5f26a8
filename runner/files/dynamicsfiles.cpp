// SPDX-License-Identifier: MIT
#include "dynamicsfiles.h"

#include "avalanchesummary.h"
#include "fullprecision.h"
#include "outputfiles.h"
#include "statistics.h"
#include "studysummary.h"

namespace {

using Json = nlohmann::ordered_json;

const char* BranchName(TSweepBranch branch) {
    return branch == TSweepBranch::Descending ? "down" : "up";
}

Json Number(const std::optional<double>& value) {
    return value ? Json(*value) : Json(nullptr);
}

Json LaterLoopFigures(const std::vector<TRealizationResult>& results, std::size_t later) {
    Json figures = Json::object();
    for (int f = 0; f < FigureCount; ++f) {
        std::vector<std::optional<double>> values;
        for (const TRealizationResult& result : results) {
            values.push_back(result.LaterLoops[later].Figures[f]);
        }
        const TMeanAndError statistics = MeanAndError(values);
        figures[FigureNames[f].Key] = Json{{"mean", Number(statistics.Mean)},
                                           {"standard_error", Number(statistics.StandardError)},
                                           {"count", statistics.Count}};
    }
    return figures;
}

Json AvalancheJson(const TAvalancheSummary& summary) {
    Json json = Json::object();
    for (std::size_t b = 0; b < 2; ++b) {
        json[b == 0 ? "descending" : "ascending"] =
            Json{{"avalanches", summary.Total.Avalanches[b]},
                 {"reversals", summary.Total.Reversals[b]},
                 {"mean_size", Number(summary.MeanSize[b])}};
    }
    json["mean_size"] = Number(summary.MeanSizeBothBranches);
    return json;
}

std::string LoopsCsv(const std::vector<TRealizationResult>& results) {
    std::string csv = "realization,loop,branch,step,field,magnetization\n";
    for (std::size_t r = 0; r < results.size(); ++r) {
        const auto add = [&](std::size_t loop, const TRealizationResult& result) {
            for (const TSweepBranch branch : {TSweepBranch::Descending, TSweepBranch::Ascending}) {
                const auto& points = branch == TSweepBranch::Descending ? result.Down : result.Up;
                for (std::size_t k = 0; k < points.size(); ++k) {
                    csv += std::to_string(r) + ',' + std::to_string(loop) + ',' +
                           BranchName(branch) + ',' + std::to_string(k) + ',' +
                           ShortestText(points[k].Field) + ',' +
                           ShortestText(points[k].Magnetization) + '\n';
                }
            }
        };
        add(0, results[r]);
        for (std::size_t later = 0; later < results[r].LaterLoops.size(); ++later) {
            add(later + 1, results[r].LaterLoops[later]);
        }
    }
    return csv;
}

std::string AvalanchesCsv(const std::vector<TRealizationResult>& results) {
    std::string csv = "realization,loop,branch,field,size\n";
    for (std::size_t r = 0; r < results.size(); ++r) {
        for (const TAvalanche& avalanche : results[r].Avalanches) {
            csv += std::to_string(r) + ',' + std::to_string(avalanche.Loop) + ',' +
                   BranchName(avalanche.Branch) + ',' + ShortestText(avalanche.Field) + ',' +
                   std::to_string(avalanche.Size) + '\n';
        }
    }
    return csv;
}

std::string AvalancheSizesCsv(const TAvalancheSummary& summary) {
    std::string csv = "branch,size_min,size_max,count,density\n";
    for (const TAvalancheBin& bin : summary.Bins) {
        csv += std::string(BranchName(bin.Branch)) + ',' + std::to_string(bin.SizeMin) + ',' +
               std::to_string(bin.SizeMax) + ',' + std::to_string(bin.Count) + ',' +
               ShortestText(bin.Density) + '\n';
    }
    return csv;
}

}  // namespace

void AddDynamicsSummary(nlohmann::ordered_json& json, const TStudy& study,
                        const std::vector<TRealizationResult>& results) {
    const TDynamicsOptions& options = study.Dynamics;
    json["dynamics"] = Json{{"dynamics", DynamicsName(options.Dynamics)},
                            {"start", StartName(options.Start)},
                            {"edges", EdgesName(options.Edges)},
                            {"loops", options.Loops}};
    // Each later loop keeps its points (LaterLoops[k].Down and .Up): research figures of
    // every loop, computed from the points by their own module, belong beside these.
    if (options.Loops > 1) {
        Json loops = Json::array();
        for (int loop = 1; loop < options.Loops; ++loop) {
            loops.push_back(Json{{"loop", loop}, {"figures", LaterLoopFigures(results, loop - 1)}});
        }
        json["later_loops"] = loops;
    }
    if (options.Dynamics == TDynamics::Adiabatic) {
        json["avalanches"] = AvalancheJson(SummarizeAvalanches(results));
    }
}

std::string DynamicsTableLines(const TStudy& study,
                               const std::vector<TRealizationResult>& results) {
    if (study.Dynamics.Dynamics != TDynamics::Adiabatic) {
        return "";
    }
    const TAvalancheSummary summary = SummarizeAvalanches(results);
    const auto text = [](const std::optional<double>& value) {
        return value ? ShortestText(*value) : std::string("-");
    };
    return "mean avalanche size: " + text(summary.MeanSizeBothBranches) + " (down " +
           text(summary.MeanSize[0]) + ", up " + text(summary.MeanSize[1]) + "; " +
           std::to_string(summary.Total.Avalanches[0] + summary.Total.Avalanches[1]) +
           " avalanches)\n";
}

void WriteDynamicsFiles(const std::filesystem::path& folder, const TStudy& study,
                        const std::vector<TRealizationResult>& results) {
    const TDynamicsOptions& options = study.Dynamics;
    if (options.Loops > 1) {
        WriteFileAtomically(folder / "loops.csv", LoopsCsv(results));
    }
    if (options.Dynamics != TDynamics::Adiabatic) {
        return;
    }
    if (options.KeepAvalanches) {
        WriteFileAtomically(folder / "avalanches.csv", AvalanchesCsv(results));
    }
    WriteFileAtomically(folder / "avalanche-sizes.csv",
                        AvalancheSizesCsv(SummarizeAvalanches(results)));
}
