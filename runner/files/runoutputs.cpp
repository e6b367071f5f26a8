// SPDX-License-Identifier: MIT
#include "runoutputs.h"

#include <optional>
#include <span>

#include "dynamicsfiles.h"
#include "fullprecision.h"
#include "mapfiles.h"
#include "outputfiles.h"
#include "protocolfiles.h"
#include "scanvalues.h"
#include "studysummary.h"
#include "windowpicture.h"

namespace {

// The realizations of one point, in realization order, where they lie among all (no copy:
// they may hold millions of loop points each).
std::span<const TRealizationResult> PointResults(const TScanJob& job,
                                                 const std::vector<TRealizationResult>& results,
                                                 std::size_t point) {
    // Results lie point after point, each point's realizations side by side: with 10 realizations,
    // point 2 owns entries 20 to 29. So the vector must keep the slots of failed points too, or
    // every later point would read another point's results.
    return std::span<const TRealizationResult>(results).subspan(
        static_cast<std::size_t>(point) * static_cast<std::size_t>(job.Realizations),
        static_cast<std::size_t>(job.Realizations));
}

void WritePointFiles(const std::filesystem::path& folder, const TStudy& study,
                     std::span<const TRealizationResult> results) {
    // The summary is worked out once and serves both summary.json and the mean loop, so the two
    // files cannot disagree.
    const TStudySummary summary = Summarize(study, results);
    // In a scan this makes the point's subfolder; a folder that already exists is no error.
    std::filesystem::create_directories(folder);
    WriteFileAtomically(folder / "summary.json", SummaryJson(study, results, summary));
    WriteFileAtomically(folder / "loop.csv", LoopCsv(study, results));
    // No mean loop where the fields cannot be formed ahead (beyond the double range).
    if (!summary.MeanLoop.empty()) {
        WriteFileAtomically(folder / "mean-loop.csv", MeanLoopCsv(summary));
    }
    // Realization 0's maps in maps/; with --maps all every realization's in maps/r-NNNN/.
    const TEdges edges = study.Dynamics.Edges;
    // Realization 0's lattice numbers are kept because the loop below needs them again for r == 0;
    // the other realizations' numbers are formed one at a time and dropped after writing.
    const TNumericMaps first = LatticeNumbers(study.Parameters, study.SeedOf(0), edges);
    // front() needs at least one realization, so a point without results must not get here;
    // WriteRunFiles skips failed points for that reason.
    WriteRealizationMaps(folder / "maps", results.front(), first);
    if (study.KeepMapsOfEvery) {
        // Starts at 0, so realization 0's maps are written twice: in maps/ itself and in its own
        // subfolder, which leaves the subfolders a full set.
        for (std::size_t r = 0; r < results.size(); ++r) {
            const auto realization = static_cast<long long>(r);
            WriteRealizationMaps(
                folder / "maps" / RealizationMapFolder(realization), results[r],
                r == 0 ? first
                       : LatticeNumbers(study.Parameters, study.SeedOf(realization), edges));
        }
    }
    WriteDynamicsFiles(folder, study, results);
    WriteProtocolFiles(folder, study, results);
}

// A missing value becomes an empty cell, not a zero, so a reader can tell "no figure" from a
// figure of 0.
std::string Field(const std::optional<double>& value) {
    return value ? ShortestText(*value) : std::string();
}

// A text field, quoted when it holds a comma or a quote.
std::string CsvText(const std::string& text) {
    // A line break forces quotes as well, since a bare one would end the row in the middle of a
    // message.
    if (text.find_first_of(",\"\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (const char c : text) {
        // A quote inside a quoted field is written twice: the text a "b", c becomes "a ""b"", c".
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return quoted + '"';
}

// A parameter whose text did not convert leaves its cell empty, so the row keeps its columns. The
// Converted test comes first because Values[k] is only used for a converted text.
std::string ParameterValue(const TRunParameters& parameters, int k) {
    if (!parameters.Converted[k]) {
        return "";
    }
    // Integer parameters go through long long, which drops any fraction, and so print as plain
    // digits.
    if (IsIntegerParameter(k)) {
        return std::to_string(static_cast<long long>(parameters.Values[k]));
    }
    return ShortestExtendedText(parameters.Values[k]);
}

// A null pointer means the caller offers no way to stop. The exception unwinds out of
// WriteRunFiles or RunSummary, which call this before starting a point, so a stop does not cut
// into a point already begun.
void ThrowIfStopped(const std::atomic<bool>* stop) {
    if (stop != nullptr && stop->load()) {
        throw TStopRequested{};
    }
}

// A scan point's entry of the JSON summary: its folder and status first, then a done
// point's summary, or a failed point's message and parameter texts.
std::string PointJson(const TScanJob& job, std::size_t point, const TPointFailures& failures,
                      const std::string& summary) {
    using Json = nlohmann::ordered_json;
    const bool failed = PointFailed(failures, point);
    Json entry{{"point", PointFolderName(job, point)}, {"status", failed ? "failed" : "done"}};
    if (failed) {
        // Indexing is within range here: PointFailed is true only for a point that has an entry in
        // the list.
        entry["message"] = failures[point];
        Json parameters = Json::object();
        for (int k = 0; k < ParameterCount; ++k) {
            // Only the texts are given, without a value, as a text that did not convert may be the
            // very reason for the failure.
            parameters[ParameterOptions[k].Key] = Json{{"text", job.Points[point].Texts[k]}};
        }
        entry["parameters"] = parameters;
    } else {
        // The finished summary is parsed back so that its members can follow "point" and "status"
        // in the same object. ordered_json keeps the order of insertion, which holds the two in
        // front. An empty text would make parse throw, so the caller must pass a real summary for
        // every point that did not fail.
        const Json whole = Json::parse(summary);
        for (const auto& [key, value] : whole.items()) {
            entry[key] = value;
        }
    }
    return entry.dump(2);
}

}  // namespace

// The list may be shorter than the number of points: the default empty list means that nothing
// failed. A failure must therefore carry a text that is not empty, or its point counts as done.
bool PointFailed(const TPointFailures& failures, std::size_t point) {
    return point < failures.size() && !failures[point].empty();
}

void WriteRunFiles(const std::filesystem::path& folder, const TScanJob& job,
                   const std::vector<TRealizationResult>& results, const TPointFailures& failures,
                   const std::atomic<bool>* stop) {
    // The pictures' pass uses the same rule as the data pass, so window.png lands in the folder
    // that WritePointFiles has already made.
    const auto place = [&](std::size_t point) {
        return job.IsScan ? folder / PointFolderName(job, point) : folder;
    };
    // The data files of all points come first, so a stop during the slower picture pass below
    // costs pictures and the scan's own two files, but no point's data.
    for (std::size_t point = 0; point < job.Points.size(); ++point) {
        ThrowIfStopped(stop);
        if (!PointFailed(failures, point)) {
            WritePointFiles(place(point), job.PointStudy(point), PointResults(job, results, point));
        }
    }
    // The window pictures last: each is drawn by the window program, when there is one.
    TWindowPictures pictures;
    // One TWindowPictures serves all points, because it remembers the program it found and whether
    // it gave up. An object per point would search again and repeat the same message for each.
    for (std::size_t point = 0; point < job.Points.size(); ++point) {
        ThrowIfStopped(stop);
        if (!PointFailed(failures, point)) {
            pictures.Write(place(point), job.PointStudy(point),
                           job.IsScan ? PointFolderName(job, point) : std::string());
        }
    }
    // Only a scan needs these: without one, WritePointFiles has already put the run's summary.json
    // into this same folder, and writing here would replace it.
    if (job.IsScan) {
        WriteFileAtomically(folder / "scan.csv", ScanCsv(job, results, failures));
        WriteFileAtomically(folder / "summary.json", ScanSummaryJson(job, failures));
    }
}

std::string ScanSummaryJson(const TScanJob& job, const TPointFailures& failures) {
    nlohmann::ordered_json json;
    json["program"] = ProgramName;
    json["version"] = EB_VERSION;
    json["seed"] = job.Seed;
    json["realizations"] = job.Realizations;
    json["dynamics"] = DynamicsJson(job.Dynamics);
    json["independent_points"] = job.IndependentPoints;
    nlohmann::ordered_json points = nlohmann::ordered_json::array();
    for (std::size_t point = 0; point < job.Points.size(); ++point) {
        const bool failed = PointFailed(failures, point);
        // "point" is the bare index from 0 and "folder" the name on disk. "message" is null for a
        // done point, so all entries have the same keys.
        points.push_back({{"point", point},
                          {"folder", PointFolderName(job, point)},
                          {"parameters", ParametersJson(job.Points[point])},
                          {"status", failed ? "failed" : "done"},
                          {"message", failed ? nlohmann::ordered_json(failures[point])
                                             : nlohmann::ordered_json(nullptr)}});
    }
    json["points"] = points;
    return json.dump(2) + "\n";
}

std::string RunSummary(const TScanJob& job, const std::vector<TRealizationResult>& results,
                       bool json, const TPointFailures& failures, const std::atomic<bool>* stop) {
    std::string text;
    for (std::size_t point = 0; point < job.Points.size(); ++point) {
        ThrowIfStopped(stop);
        const bool failed = PointFailed(failures, point);
        // A failed run without a scan adds nothing to the text; a failed scan point goes on, to be
        // listed with its status.
        if (failed && !job.IsScan) {
            continue;
        }
        const TStudy study = job.PointStudy(point);
        // A failed point gets an empty span and an untouched summary, so neither Summarize nor the
        // table functions ever see its results.
        const std::span<const TRealizationResult> own =
            failed ? std::span<const TRealizationResult>{} : PointResults(job, results, point);
        const TStudySummary summary = failed ? TStudySummary{} : Summarize(study, own);
        if (json) {
            std::string one = failed ? std::string() : SummaryJson(study, own, summary);
            if (job.IsScan) {
                one = PointJson(job, point, failures, one);
            } else {
                // PointJson's dump has no newline at its end but SummaryJson's text does. Dropping
                // it here lets the return below add exactly one in both cases.
                one.pop_back();  // the final newline
            }
            // The separator goes before each entry but the first: two points A and B end as "[", A
            // and a comma, B, "]", with no comma after the last.
            text += (text.empty() ? "" : ",\n") + one;
            continue;
        }
        // Sets a blank line between the points' tables, and none before the first.
        text += text.empty() ? "" : "\n";
        if (job.IsScan) {
            text += PointFolderName(job, point) +
                    (failed ? ": failed: " + failures[point] + "\n" : std::string(": done\n"));
        }
        if (!failed) {
            text += SummaryTable(study, summary) + DynamicsTableLines(study, own) +
                    ProtocolTableLines(study, own);
        }
    }
    if (json) {
        return job.IsScan ? "[\n" + text + "\n]\n" : text + "\n";
    }
    return text;
}

// The header and the rows are built by separate loops that must stay in step: parameters, shared
// options, figures, research figures, mean loop figures, status, message. A column added to one
// has to be added at the same place in the other.
std::string ScanCsv(const TScanJob& job, const std::vector<TRealizationResult>& results,
                    const TPointFailures& failures) {
    std::string csv = "point";
    for (const TParameterOption& parameter : ParameterOptions) {
        csv += std::string(",") + parameter.Key;
    }
    // The options every point shares, so that a row says how it was made.
    csv += ",dynamics,start,edges,loops,seed,realizations,independent_points";
    const TDynamicsOptions& dynamics = job.Dynamics;
    // Starts with a comma and ends without one, so it can be appended as it is after the last
    // parameter cell. It is the same for all rows and so is built once.
    const std::string shared = std::string(",") + DynamicsName(dynamics.Dynamics) + ',' +
                               StartName(dynamics.Start) + ',' + EdgesName(dynamics.Edges) + ',' +
                               std::to_string(dynamics.Loops) + ',' + std::to_string(job.Seed) +
                               ',' + std::to_string(job.Realizations) + ',' +
                               (job.IndependentPoints ? "true" : "false");
    // Each figure takes three columns here, matched by position with summary.Figures below; the
    // order of FigureNames must be the order of that list.
    for (const TFigureName& figure : FigureNames) {
        const std::string key = figure.Key;
        csv += ',' + key + "_mean," + key + "_standard_error," + key + "_count";
    }
    // The research figures after the window's, then those of the mean loop.
    for (const char* figure : ResearchFigureKeys) {
        const std::string key = figure;
        csv += ',' + key + "_mean," + key + "_standard_error," + key + "_count";
    }
    // The mean loop's figures borrow the first LoopFigureCount research keys, so the loop figures
    // must stay at the front of ResearchFigureKeys. They have one column each, as a single mean
    // loop has no standard error or count.
    for (int f = 0; f < LoopFigureCount; ++f) {
        csv += std::string(",mean_loop_") + ResearchFigureKeys[static_cast<std::size_t>(f)];
    }
    csv += ",status,message\n";
    for (std::size_t point = 0; point < job.Points.size(); ++point) {
        csv += PointFolderName(job, point);
        for (int k = 0; k < ParameterCount; ++k) {
            csv += ',' + ParameterValue(job.Points[point], k);
        }
        csv += shared;
        const bool failed = PointFailed(failures, point);
        // The blank summary lets a failed point run through the same loops as a done one.
        const TStudySummary summary =
            failed ? TStudySummary{}
                   : Summarize(job.PointStudy(point), PointResults(job, results, point));
        for (const TMeanAndError& figure : summary.Figures) {
            csv += ',' + Field(figure.Mean) + ',' + Field(figure.StandardError) + ',' +
                   std::to_string(figure.Count);
        }
        for (const TMeanAndError& figure : summary.Research) {
            csv += ',' + Field(figure.Mean) + ',' + Field(figure.StandardError) + ',' +
                   std::to_string(figure.Count);
        }
        for (int f = 0; f < LoopFigureCount; ++f) {
            csv += ',' + Field(summary.MeanLoopFigures[static_cast<std::size_t>(f)]);
        }
        // A done row still ends with a comma, for its empty message cell. The failure text is free
        // text and so goes through CsvText.
        csv += failed ? ",failed," + CsvText(failures[point]) + '\n' : std::string(",done,\n");
    }
    return csv;
}
