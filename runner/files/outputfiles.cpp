// SPDX-License-Identifier: MIT
#include "outputfiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "dynamicsfiles.h"
#include "fullprecision.h"
#include "protocolfiles.h"
#include "realization.h"

namespace {

using Json = nlohmann::ordered_json;

// Turns a study's results and their summary into text: the summary JSON, CSV rows for the single
// loops and the mean loop, and a table of fixed-width columns. SummaryJson builds its document
// from the smaller JSON functions here and from AddDynamicsSummary and AddProtocolSummary. The
// JSON type keeps keys in the order they are inserted, so the order of the statements is the order
// in the file. Nothing here writes to disk or keeps state between calls. A figure without a value
// is kept in view, as null in the JSON and as a dash in the table.
Json Number(const std::optional<double>& value) {
    return value ? Json(*value) : Json(nullptr);
}

Json Statistics(const TMeanAndError& statistics) {
    // The library makes an object, not an array, of a braced list whose items are all pairs that
    // start with a string.
    return Json{{"mean", Number(statistics.Mean)},
                {"standard_error", Number(statistics.StandardError)},
                {"count", statistics.Count}};
}

}  // namespace

nlohmann::ordered_json ParametersJson(const TRunParameters& parameters) {
    Json json = Json::object();
    // Slot k of Values, Texts, Converted and Exact belongs to ParameterOptions[k]; a change of
    // order in one has to be made in all, or values land under the wrong keys.
    for (int k = 0; k < ParameterCount; ++k) {
        const long double value = parameters.Values[k];
        const TParameter parameter = ParameterOptions[k].Parameter;
        const bool integer =
            parameter == TParameter::LatticeSize || parameter == TParameter::FieldSteps;
        // Converted is tested first, so a value that was not converted is never shown as a number.
        // The two integer parameters are cast so that they print as 100 and not 100.0; the others
        // are narrowed from long double to double.
        json[ParameterOptions[k].Key] =
            Json{{"text", parameters.Texts[k]},
                 {"value", !parameters.Converted[k] ? Json(nullptr)
                           : integer                ? Json(static_cast<long long>(value))
                                                    : Json(static_cast<double>(value))}};
        if (parameters.Exact[k]) {  // a range value no decimal text of 18 digits gives
            // The key is present only when true, so its absence means false. The double stored
            // above may then be a rounding of the long double.
            json[ParameterOptions[k].Key]["extended_precision"] = true;
        }
    }
    return json;
}

nlohmann::ordered_json DynamicsJson(const TDynamicsOptions& options) {
    return Json{{"dynamics", DynamicsName(options.Dynamics)},
                {"start", StartName(options.Start)},
                {"edges", EdgesName(options.Edges)},
                {"loops", options.Loops}};
}

namespace {

// The dash keeps a column of the table from being blank, which would make the next value look like
// this one.
std::string Optional(const std::optional<double>& value) {
    return value ? ShortestText(*value) : "-";
}

// A realization's research figures; the domain counts and sizes of the largest are
// whole numbers and written so.
Json ResearchJson(const TResearchValues& values, int count) {
    Json json = Json::object();
    // The count selects how many leading figures are written: all of them for a realization, only
    // the first LoopFigureCount for the mean loop. Both use the same key table from index 0, so
    // the loop figures have to stay at its front.
    for (int f = 0; f < count; ++f) {
        const auto figure = static_cast<TResearchFigure>(f);
        const std::optional<double>& value = values[static_cast<std::size_t>(f)];
        const bool whole = figure == TResearchFigure::DomainsHmin ||
                           figure == TResearchFigure::LargestDomainHmin ||
                           figure == TResearchFigure::DomainsHmax ||
                           figure == TResearchFigure::LargestDomainHmax;
        // The value is tested before it is dereferenced; a missing whole-number figure falls
        // through to Number and becomes null. A count of 12.0 is written as 12.
        json[ResearchFigureKeys[static_cast<std::size_t>(f)]] =
            whole && value ? Json(static_cast<long long>(*value)) : Number(value);
    }
    return json;
}

void AddTableRow(std::ostringstream& out, const char* label, const TMeanAndError& figure) {
    char line[160];
    // The three padded columns take 77 characters with their spaces. A longer text pushes the rest
    // to the right, and only the end of the 160-byte buffer cuts a row. The temporary strings
    // behind c_str() live until the call has returned.
    std::snprintf(line, sizeof line, "%-26s %-24s %-24s %lld\n", label,
                  Optional(figure.Mean).c_str(), Optional(figure.StandardError).c_str(),
                  figure.Count);
    out << line;
}

}  // namespace

nlohmann::ordered_json StatisticsJson(const TMeanAndError& statistics) {
    return Statistics(statistics);
}

void AddSummaryFigures(nlohmann::ordered_json& json, const TStudySummary& summary) {
    Json figures = Json::object();
    for (int f = 0; f < FigureCount; ++f) {
        figures[FigureNames[f].Key] = Statistics(summary.Figures[f]);
    }
    json["figures"] = figures;
    Json research = Json::object();
    for (int f = 0; f < ResearchFigureCount; ++f) {
        research[ResearchFigureKeys[static_cast<std::size_t>(f)]] =
            Statistics(summary.Research[static_cast<std::size_t>(f)]);
    }
    json["research_figures"] = research;
    // The mean loop is a single curve, so its figures are plain values without the error and count
    // that the two objects above carry.
    json["mean_loop"] = ResearchJson(summary.MeanLoopFigures, LoopFigureCount);
}

std::string SummaryJson(const TStudy& study, std::span<const TRealizationResult> results,
                        const TStudySummary& summary) {
    Json json;
    json["program"] = ProgramName;
    json["version"] = EB_VERSION;
    json["parameters"] = ParametersJson(study.Parameters);
    json["seed"] = study.Seed;
    json["realizations"] = study.Realizations;
    AddDynamicsSummary(json, study, results);
    json["independent_points"] = study.IndependentPoints;
    AddSummaryFigures(json, summary);
    AddProtocolSummary(json, study, results);
    Json each = Json::array();
    for (std::size_t r = 0; r < results.size(); ++r) {
        // The position in the span serves as the realization's number and selects its seed, so the
        // results have to be in realization order, starting at 0.
        Json one{{"realization", r}, {"seed", study.SeedOf(static_cast<long long>(r))}};
        for (int f = 0; f < FigureCount; ++f) {
            one[FigureNames[f].Key] = Number(results[r].Figures[f]);
        }
        one["research"] = ResearchJson(results[r].Research, ResearchFigureCount);
        // The key is left out when there are no snapshots, so a reader cannot count on it.
        if (!results[r].Snapshots.empty()) {
            Json snapshots = Json::array();
            for (const TSpinSnapshot& snapshot : results[r].Snapshots) {
                // This is the name WriteRealizationMaps gives the snapshot's files, without the
                // extension, so the two prefixes have to change together.
                snapshots.push_back(Json{{"name", "spins-" + snapshot.Name},
                                         {"step", snapshot.Step},
                                         {"field", snapshot.Field}});
            }
            one["snapshots"] = snapshots;
        }
        each.push_back(one);
    }
    json["per_realization"] = each;
    // The library writes a NaN or an infinity as null, since JSON has no number for either.
    return json.dump(2) + "\n";
}

std::string RealizationColumns(const TStudy& study, std::size_t r) {
    return std::to_string(r) + ',' + std::to_string(study.SeedOf(static_cast<long long>(r))) + ',';
}

std::string LoopCsv(const TStudy& study, std::span<const TRealizationResult> results) {
    std::string csv = "realization,seed,branch,step,field,magnetization\n";
    for (std::size_t r = 0; r < results.size(); ++r) {
        const std::string start = RealizationColumns(study, r);
        const auto add = [&](const TLoopTrace& branch, const char* name) {
            // The step count starts again at 0 for each branch, so a row is identified by
            // realization, branch and step together.
            std::size_t k = 0;
            for (const TLoopSample point : branch) {
                csv += start + name + ',' + std::to_string(k++) + ',' + ShortestText(point.Field) +
                       ',' + ShortestText(point.Magnetization) + '\n';
            }
        };
        add(results[r].Down, "down");
        add(results[r].Up, "up");
    }
    return csv;
}

std::string MeanLoopCsv(const TStudySummary& summary) {
    std::string csv = "branch,step,field,mean_magnetization,standard_error\n";
    for (const TMeanLoopPoint& point : summary.MeanLoop) {
        // A missing standard error leaves its column empty, while a missing mean is written as a
        // dash.
        csv += std::string(point.Ascending ? "up" : "down") + ',' + std::to_string(point.Step) +
               ',' + ShortestText(point.Field) + ',' + Optional(point.Magnetization.Mean) + ',' +
               (point.Magnetization.StandardError ? ShortestText(*point.Magnetization.StandardError)
                                                  : std::string()) +
               '\n';
    }
    return csv;
}

std::string SummaryTable(const TStudy& study, const TStudySummary& summary) {
    std::ostringstream out;
    out << ProgramName << ' ' << EB_VERSION << '\n';
    out << "parameters:";
    for (int k = 0; k < ParameterCount; ++k) {
        // The text is printed and not the converted number, so a parameter that did not convert
        // still shows what was given.
        out << (k == 0 ? " " : ", ") << ParameterOptions[k].Key << ' ' << study.Parameters.Texts[k]
            << (study.Parameters.Exact[k] ? " (extended precision)" : "");
    }
    out << '\n';
    const TDynamicsOptions& dynamics = study.Dynamics;
    out << "dynamics " << DynamicsName(dynamics.Dynamics) << ", start " << StartName(dynamics.Start)
        << ", edges " << EdgesName(dynamics.Edges) << ", loops " << dynamics.Loops << '\n';
    out << "seed " << study.Seed << ", realizations " << study.Realizations
        << (study.IndependentPoints ? ", independent points" : "") << '\n';
    char line[160];
    // The widths repeat those of AddTableRow; if only one of the two changes, the headings no
    // longer stand over their columns.
    std::snprintf(line, sizeof line, "%-26s %-24s %-24s %s\n", "figure", "mean", "standard error",
                  "count");
    out << line;
    for (int f = 0; f < FigureCount; ++f) {
        AddTableRow(out, FigureNames[f].Label, summary.Figures[f]);
    }
    // The research figures below the window's, and the loop figures of the mean loop.
    std::snprintf(line, sizeof line, "%-26s %-24s %-24s %s\n", "research figure", "mean",
                  "standard error", "count");
    out << line;
    for (int f = 0; f < ResearchFigureCount; ++f) {
        AddTableRow(out, ResearchFigureKeys[static_cast<std::size_t>(f)],
                    summary.Research[static_cast<std::size_t>(f)]);
    }
    std::snprintf(line, sizeof line, "%-26s %s\n", "of the mean loop", "value");
    out << line;
    // These rows have a value and nothing else, so they are formatted here and not by AddTableRow.
    // The first LoopFigureCount research keys name them, as in the JSON's mean_loop.
    for (int f = 0; f < LoopFigureCount; ++f) {
        std::snprintf(line, sizeof line, "%-26s %s\n",
                      ResearchFigureKeys[static_cast<std::size_t>(f)],
                      Optional(summary.MeanLoopFigures[static_cast<std::size_t>(f)]).c_str());
        out << line;
    }
    return out.str();
}
