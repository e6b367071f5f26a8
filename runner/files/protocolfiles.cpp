// SPDX-License-Identifier: MIT
#include "protocolfiles.h"

#include <cmath>
#include <cstdio>

#include "forcfiles.h"
#include "fullprecision.h"
#include "outputfiles.h"
#include "protocolsummary.h"

namespace {

using Json = nlohmann::ordered_json;

// Reports the optional field protocols, which are reversal curves, minor loops and a field
// sequence, in three forms: CSV files, objects in the summary JSON and lines of text.
// AddProtocolSummary, ProtocolTableLines and WriteProtocolFiles are the entry points, and each
// handles a protocol only if the study has it. They share no computed state: each calls the
// summarizing functions again on the same results, with the smoothing taken from the study. Field
// ranges are read from the first realization or the mean grid and stand for the whole study.
std::string Text(const std::optional<double>& value) {
    return value ? ShortestText(*value) : std::string("-");
}

// One row a point: the prefix, the point's place in its list, its field and magnetization.
std::string PointRows(const std::string& prefix, const std::vector<TLoopPoint>& points) {
    std::string rows;
    // The place starts at 0 for every list passed in, so callers put whatever tells the lists
    // apart into the prefix.
    for (std::size_t k = 0; k < points.size(); ++k) {
        rows += prefix + std::to_string(k) + ',' + ShortestText(points[k].Field) + ',' +
                ShortestText(points[k].Magnetization) + '\n';
    }
    return rows;
}

// "r,seed," of realization r.
std::string RowStart(const TStudy& study, std::size_t r) {
    return std::to_string(r) + ',' + std::to_string(study.SeedOf(static_cast<long long>(r))) + ',';
}

// Every measured cell of a grid in row order: visit(k, l, cell).
template <typename Visit>
void ForEachMeasured(const TForcGrid& grid, Visit&& visit) {
    for (std::size_t k = 0; k < grid.Rows(); ++k) {
        for (std::size_t l = 0; l < grid.Columns(); ++l) {
            // Cells are stored row after row: with 5 columns, k = 2 and l = 3 give cell 13. The
            // visitor gets this index too, so it can look into arrays that run parallel to the
            // grid.
            const std::size_t cell = k * grid.Columns() + l;
            // NaN marks a cell without a measurement. It needs isnan, because NaN compares unequal
            // even to itself.
            if (!std::isnan(grid.Magnetization[cell])) {
                visit(k, l, cell);
            }
        }
    }
}

// Needs the Forc option set and at least one reversal field, since it dereferences the option and
// takes front and back of the list. AddProtocolSummary tests the option and stops on empty results
// before it calls this.
Json ForcJson(const TStudy& study, std::span<const TRealizationResult> results) {
    const int smoothing = study.Protocols.Forc->Smoothing;
    const TForcSummary summary = SummarizeReversalCurves(results, smoothing);
    const TForcGrid& grid = summary.Mean.Grid;
    Json json = ForcSummaryJson(smoothing, summary.Figures);
    json["curves"] = grid.Rows();
    json["hr_first"] = grid.ReversalFields.front();
    json["hr_last"] = grid.ReversalFields.back();
    json["fields"] = grid.Columns();
    // These figures have a mean, an error and a count, while those already in the object are
    // single values from the summary. The array has to follow the order of ForcFigureKeys, as only
    // the index joins a figure to its key.
    const std::array<TMeanAndError, 6> figures = RealizationForcFigures(results, smoothing);
    Json each = Json::object();
    for (std::size_t f = 0; f < ForcFigureKeys.size(); ++f) {
        each[ForcFigureKeys[f]] = StatisticsJson(figures[f]);
    }
    json["realization_figures"] = each;
    return json;
}

Json MinorJson(const TStudy& study, std::span<const TRealizationResult> results) {
    const std::vector<TMinorLoop>& first = results.front().Protocols.Minor;
    // The first loop of the first realization gives the range: its Up branch starts at HA and ends
    // at HB. The results, the loops and that branch therefore must not be empty.
    Json json{{"ha", first.front().Up.front().Field},
              {"hb", first.front().Up.back().Field},
              {"count", study.Protocols.Minor->Count}};
    Json loops = Json::array();
    const std::vector<TMinorLoopSummary> summaries = SummarizeMinorLoops(results);
    for (std::size_t loop = 0; loop < summaries.size(); ++loop) {
        // Loops are numbered from 0, as in the loop column of MinorCsv, so an entry here can be
        // matched to its rows there.
        Json one{{"loop", loop}};
        for (std::size_t f = 0; f < MinorFigureKeys.size(); ++f) {
            one[MinorFigureKeys[f]] = StatisticsJson(summaries[loop][f]);
        }
        loops.push_back(one);
    }
    json["loops"] = loops;
    return json;
}

// The magnetization after the sequence's last field, over the realizations.
TMeanAndError LastSequenceMagnetization(std::span<const TRealizationResult> results) {
    std::vector<double> last;
    for (const TRealizationResult& result : results) {
        // Each realization needs at least one point in its sequence, because back() of an empty
        // vector is undefined.
        last.push_back(result.Protocols.Sequence.back().Magnetization);
    }
    return MeanAndError(last);
}

Json SequenceJson(std::span<const TRealizationResult> results) {
    const std::vector<TLoopPoint>& first = results.front().Protocols.Sequence;
    // The number of fields and the last field are read from the first realization alone; only the
    // magnetization is averaged.
    return Json{{"fields", first.size()},
                {"last_field", first.back().Field},
                {"last_magnetization", StatisticsJson(LastSequenceMagnetization(results))}};
}

}  // namespace

std::string ForcCsv(const TStudy& study, std::span<const TRealizationResult> results) {
    std::string csv = "realization,seed,hr,h,magnetization\n";
    for (std::size_t r = 0; r < results.size(); ++r) {
        const TForcGrid& grid = results[r].Protocols.Forc;
        const std::string start = RowStart(study, r);
        ForEachMeasured(grid, [&](std::size_t k, std::size_t l, std::size_t cell) {
            // The grid's row selects the reversal field and its column the field h. Both are
            // written on each row, so cells that were not measured can be left out without a
            // placeholder.
            csv += start + ShortestText(grid.ReversalFields[k]) + ',' +
                   ShortestText(grid.Fields[l]) + ',' + ShortestText(grid.Magnetization[cell]) +
                   '\n';
        });
    }
    return csv;
}

std::string ForcMeanCsv(std::span<const TRealizationResult> results) {
    const TMeanReversalCurves mean = MeanReversalCurves(results);
    const TForcGrid& grid = mean.Grid;
    std::string csv = "hr,h,magnetization,standard_error,realizations\n";
    ForEachMeasured(grid, [&](std::size_t k, std::size_t l, std::size_t cell) {
        // Cells runs parallel to the mean grid, so one index serves both. A cell that passed the
        // NaN test must have a Mean, as it is dereferenced untested; a missing standard error
        // leaves its column empty.
        const TMeanAndError& m = mean.Cells[cell];
        csv += ShortestText(grid.ReversalFields[k]) + ',' + ShortestText(grid.Fields[l]) + ',' +
               ShortestText(*m.Mean) + ',' +
               (m.StandardError ? ShortestText(*m.StandardError) : std::string()) + ',' +
               std::to_string(m.Count) + '\n';
    });
    return csv;
}

std::string MinorCsv(const TStudy& study, std::span<const TRealizationResult> results) {
    std::string csv = "realization,seed,loop,branch,step,field,magnetization\n";
    for (std::size_t r = 0; r < results.size(); ++r) {
        const std::vector<TMinorLoop>& loops = results[r].Protocols.Minor;
        for (std::size_t loop = 0; loop < loops.size(); ++loop) {
            // The loop number goes into the prefix because PointRows counts steps from 0 for each
            // branch: realization 2, loop 0 starts its rows with "2,", the seed, then "0,up," or
            // "0,down,".
            const std::string start = RowStart(study, r) + std::to_string(loop) + ',';
            csv += PointRows(start + "up,", loops[loop].Up);
            csv += PointRows(start + "down,", loops[loop].Down);
        }
    }
    return csv;
}

std::string SequenceCsv(const TStudy& study, std::span<const TRealizationResult> results) {
    std::string csv = "realization,seed,step,field,magnetization\n";
    for (std::size_t r = 0; r < results.size(); ++r) {
        csv += PointRows(RowStart(study, r), results[r].Protocols.Sequence);
    }
    return csv;
}

void AddProtocolSummary(nlohmann::ordered_json& json, const TStudy& study,
                        std::span<const TRealizationResult> results) {
    // Must come first, as MinorJson and SequenceJson call results.front(), which is undefined for
    // an empty span. The JSON then gets no protocol keys at all.
    if (results.empty()) {
        return;
    }
    if (study.Protocols.Forc) {
        json["forc"] = ForcJson(study, results);
    }
    if (study.Protocols.Minor) {
        json["minor"] = MinorJson(study, results);
    }
    if (!study.Protocols.Sequence.empty()) {
        json["sequence"] = SequenceJson(results);
    }
}

std::string ProtocolTableLines(const TStudy& study,
                               std::span<const TRealizationResult> results) {
    std::string lines;
    if (results.empty()) {
        return lines;
    }
    char line[200];
    if (study.Protocols.Forc) {
        const TForcSummary forc = SummarizeReversalCurves(results, study.Protocols.Forc->Smoothing);
        const TForcGrid& grid = forc.Mean.Grid;
        // The strings made by ShortestText are temporaries; they last until snprintf has returned,
        // so their c_str() pointers may be used only inside this call.
        std::snprintf(line, sizeof line, "reversal curves: %zu from H_r = %s to %s, smoothing %d\n",
                      grid.Rows(), ShortestText(grid.ReversalFields.front()).c_str(),
                      ShortestText(grid.ReversalFields.back()).c_str(),
                      study.Protocols.Forc->Smoothing);
        lines += line;
        const TForcFigures& f = forc.Figures;
        // Each of these five figures can be missing and is then shown as a dash.
        lines += "FORC peak at H_c " + Text(f.PeakHc) + ", H_u " + Text(f.PeakHu) +
                 "; centre H_c " + Text(f.CentreHc) + ", H_u " + Text(f.CentreHu) +
                 "; width along H_u " + Text(f.HuWidth) + "\n";
    }
    if (study.Protocols.Minor) {
        const TMinorLoop& first = results.front().Protocols.Minor.front();
        lines += "minor loops between HA " + ShortestText(first.Up.front().Field) + " and HB " +
                 ShortestText(first.Up.back().Field) + " (means):\n";
        // The titles are the first four MinorFigureKeys, and s[0] to s[3] below fill the columns
        // in the same order. Order and widths have to be changed in both calls together.
        std::snprintf(line, sizeof line, "%-6s %-24s %-24s %-24s %s\n", "loop", MinorFigureKeys[0],
                      MinorFigureKeys[1], MinorFigureKeys[2], MinorFigureKeys[3]);
        lines += line;
        const std::vector<TMinorLoopSummary> loops = SummarizeMinorLoops(results);
        for (std::size_t loop = 0; loop < loops.size(); ++loop) {
            const TMinorLoopSummary& s = loops[loop];
            std::snprintf(line, sizeof line, "%-6zu %-24s %-24s %-24s %s\n", loop,
                          Text(s[0].Mean).c_str(), Text(s[1].Mean).c_str(), Text(s[2].Mean).c_str(),
                          Text(s[3].Mean).c_str());
            lines += line;
        }
    }
    if (!study.Protocols.Sequence.empty()) {
        // The length comes from the first realization, while the magnetization is the mean over
        // all of them, the same number the JSON has as last_magnetization.
        lines += "field sequence: " + std::to_string(results.front().Protocols.Sequence.size()) +
                 " fields; magnetization after the last: " +
                 Text(LastSequenceMagnetization(results).Mean) + "\n";
    }
    return lines;
}

// The files are written one after another, so if one write throws, those before it stay in the
// folder. ForcCsv, MinorCsv and SequenceCsv give only their heading line when there are no
// results.
void WriteProtocolFiles(const std::filesystem::path& folder, const TStudy& study,
                        std::span<const TRealizationResult> results) {
    if (study.Protocols.Forc) {
        WriteFileAtomically(folder / "forc.csv", ForcCsv(study, results));
        WriteFileAtomically(folder / "forc-mean.csv", ForcMeanCsv(results));
        // ForcMeanCsv is given no smoothing; it enters only here, through the summary whose mean
        // grid and Rho go to the distribution files.
        const TForcSummary forc = SummarizeReversalCurves(results, study.Protocols.Forc->Smoothing);
        WriteForcDistributionFiles(folder, forc.Mean.Grid, forc.Rho);
    }
    if (study.Protocols.Minor) {
        WriteFileAtomically(folder / "minor.csv", MinorCsv(study, results));
    }
    if (!study.Protocols.Sequence.empty()) {
        WriteFileAtomically(folder / "sequence.csv", SequenceCsv(study, results));
    }
}
