// SPDX-License-Identifier: MIT
#include "runoutputs.h"

#include <QApplication>
#include <clocale>
#include <iostream>
#include <optional>

#include "dynamicsfiles.h"
#include "fullprecision.h"
#include "imagefiles.h"
#include "mapfiles.h"
#include "outputfiles.h"
#include "protocolfiles.h"
#include "scanvalues.h"
#include "studysummary.h"

namespace {

// The realizations of one point, in realization order.
std::vector<TRealizationResult> PointResults(const TScanJob& job,
                                             const std::vector<TRealizationResult>& results,
                                             std::size_t point) {
    const auto first = results.begin() + static_cast<long long>(point) * job.Realizations;
    return std::vector<TRealizationResult>(first, first + job.Realizations);
}

void WritePointFiles(const std::filesystem::path& folder, const TStudy& study,
                     const std::vector<TRealizationResult>& results) {
    const TStudySummary summary = Summarize(results);
    std::filesystem::create_directories(folder);
    WriteFileAtomically(folder / "summary.json", SummaryJson(study, results, summary));
    WriteFileAtomically(folder / "loop.csv", LoopCsv(study, results));
    WriteFileAtomically(folder / "mean-loop.csv", MeanLoopCsv(summary));
    // Realization 0's maps in maps/; with --maps all every realization's in maps/r-NNNN/.
    const TEdges edges = study.Dynamics.Edges;
    const TNumericMaps first = LatticeNumbers(study.Parameters, study.SeedOf(0), edges);
    WriteRealizationMaps(folder / "maps", results.front(), first);
    if (study.KeepMapsOfEvery) {
        for (std::size_t r = 0; r < results.size(); ++r) {
            const auto realization = static_cast<long long>(r);
            WriteRealizationMaps(folder / "maps" / RealizationMapFolder(realization), results[r],
                                 r == 0 ? first
                                        : LatticeNumbers(study.Parameters, study.SeedOf(realization),
                                                         edges));
        }
    }
    WriteDynamicsFiles(folder, study, results);
    WriteProtocolFiles(folder, study, results);
}

// The window's picture needs Qt's application object, made here once and only when a
// picture is asked for, on the offscreen platform so that no window ever opens.
class TWindowPictures {
public:
    void Write(const std::filesystem::path& folder, const TStudy& study) {
        // The window shows its own dynamics only.
        if (study.Parameters.Size > MaxLatticeSize ||
            study.Dynamics.Dynamics != TDynamics::Window) {
            return;
        }
        if (!Application) {
            Start();
        }
        // A range value that no text of the window's would give is left out: the picture
        // would show another run.
        if (const std::optional<QImage> image =
                RenderWindowAfterRealization(study.Parameters, study.SeedOf(0))) {
            WritePngAtomically(folder / "window.png", *image);
        }
    }

private:
    void Start() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The offscreen platform's start-up notes (no runtime folder, no fonts database
        // cache) are no concern of the runner's user.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtCriticalMsg || type == QtFatalMsg) {
                std::cerr << text.toStdString() << '\n';
            }
        });
        Application.emplace(ArgumentCount, Arguments);
        std::setlocale(LC_NUMERIC, "C");
    }

    int ArgumentCount = 1;
    char Name[18] = "exchange-bias-run";
    char* Arguments[2] = {Name, nullptr};
    std::optional<QApplication> Application;
};

std::string Field(const std::optional<double>& value) {
    return value ? ShortestText(*value) : std::string();
}

// A text field, quoted when it holds a comma or a quote.
std::string CsvText(const std::string& text) {
    if (text.find_first_of(",\"\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return quoted + '"';
}

std::string ParameterValue(const TRunParameters& parameters, int k) {
    if (!parameters.Converted[k]) {
        return "";
    }
    if (IsIntegerParameter(k)) {
        return std::to_string(static_cast<long long>(parameters.Values[k]));
    }
    return ShortestExtendedText(parameters.Values[k]);
}

}  // namespace

bool PointFailed(const TPointFailures& failures, std::size_t point) {
    return point < failures.size() && !failures[point].empty();
}

void WriteRunFiles(const std::filesystem::path& folder, const TScanJob& job,
                   const std::vector<TRealizationResult>& results, const TPointFailures& failures) {
    const auto place = [&](std::size_t point) {
        return job.IsScan ? folder / PointFolderName(job, point) : folder;
    };
    for (std::size_t point = 0; point < job.Points.size(); ++point) {
        if (!PointFailed(failures, point)) {
            WritePointFiles(place(point), job.PointStudy(point), PointResults(job, results, point));
        }
    }
    // The pictures last: once Qt's application object exists, images carry the screen's
    // resolution, and the maps must be the same bytes at every point.
    TWindowPictures pictures;
    for (std::size_t point = 0; point < job.Points.size(); ++point) {
        if (!PointFailed(failures, point)) {
            pictures.Write(place(point), job.PointStudy(point));
        }
    }
    if (job.IsScan) {
        WriteFileAtomically(folder / "scan.csv", ScanCsv(job, results, failures));
    }
}

std::string RunSummary(const TScanJob& job, const std::vector<TRealizationResult>& results,
                       bool json, const TPointFailures& failures) {
    std::string text;
    for (std::size_t point = 0; point < job.Points.size(); ++point) {
        if (PointFailed(failures, point)) {
            continue;
        }
        const TStudy study = job.PointStudy(point);
        const std::vector<TRealizationResult> own = PointResults(job, results, point);
        const TStudySummary summary = Summarize(own);
        if (json) {
            std::string one = SummaryJson(study, own, summary);
            one.pop_back();  // the final newline
            text += (text.empty() ? "" : ",\n") + one;
        } else {
            text += (text.empty() ? "" : "\n") + SummaryTable(study, summary) +
                    DynamicsTableLines(study, own) + ProtocolTableLines(study, own);
        }
    }
    if (json) {
        return job.IsScan ? "[\n" + text + "\n]\n" : text + "\n";
    }
    return text;
}

std::string ScanCsv(const TScanJob& job, const std::vector<TRealizationResult>& results,
                    const TPointFailures& failures) {
    std::string csv = "point";
    for (const TParameterOption& parameter : ParameterOptions) {
        csv += std::string(",") + parameter.Key;
    }
    for (const TFigureName& figure : FigureNames) {
        const std::string key = figure.Key;
        csv += ',' + key + "_mean," + key + "_standard_error," + key + "_count";
    }
    // The research figures after the window's, then those of the mean loop.
    for (const char* figure : ResearchFigureKeys) {
        const std::string key = figure;
        csv += ',' + key + "_mean," + key + "_standard_error," + key + "_count";
    }
    for (int f = 0; f < LoopFigureCount; ++f) {
        csv += std::string(",mean_loop_") + ResearchFigureKeys[static_cast<std::size_t>(f)];
    }
    csv += ",status,message\n";
    for (std::size_t point = 0; point < job.Points.size(); ++point) {
        csv += PointFolderName(job, point);
        for (int k = 0; k < ParameterCount; ++k) {
            csv += ',' + ParameterValue(job.Points[point], k);
        }
        const bool failed = PointFailed(failures, point);
        const TStudySummary summary =
            failed ? TStudySummary{} : Summarize(PointResults(job, results, point));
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
        csv += failed ? ",failed," + CsvText(failures[point]) + '\n' : std::string(",done,\n");
    }
    return csv;
}
