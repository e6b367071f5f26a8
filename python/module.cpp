// SPDX-License-Identifier: MIT
// The compiled part of the exchange_bias package: studies run in this process on the
// runner's own code, their results as NumPy columns, and one realization's lattice to
// explore. The package's Python files make DataFrames and Datasets of them.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <memory>
#include <utility>

#include "interruptible.h"
#include "latticeexplorer.h"
#include "mapfiles.h"
#include "numpycolumn.h"
#include "realization.h"
#include "resultarrays.h"

namespace py = pybind11;

namespace {

using TStudyPointer = std::shared_ptr<const TInMemoryStudy>;

// Exposes in-process studies, their results and single lattices to Python. The long calls go
// through RunInterruptibly: the lambda for the work runs on another thread without the GIL and
// touches only C++ values, while progress calls, NumPy arrays and dictionaries are made on the
// calling thread with the GIL held. Arguments such as point, realization and field are checked
// before that thread starts. A study is held by shared pointers, which its results receive as
// well.
long long UnitOf(const TInMemoryStudy& study, std::size_t point, long long realization) {
    const TScanJob& job = study.Job();
    // The point is unsigned, so it needs only the upper bound; the realization is signed and could
    // otherwise be negative.
    if (point >= job.Points.size() || realization < 0 || realization >= job.Realizations) {
        throw py::index_error("the study has points 0 to " + std::to_string(job.Points.size() - 1) +
                              " and realizations 0 to " + std::to_string(job.Realizations - 1));
    }
    // Units are numbered point by point: with 3 realizations per point, realization 1 of point 2
    // is unit 2 x 3 + 1 = 7.
    return static_cast<long long>(point) * job.Realizations + realization;
}

TStudyResults Run(const TStudyPointer& study, int threads, const py::object& progress) {
    // Atomic, because the worker writes the count while the progress lambda reads it on the
    // calling thread.
    std::atomic<long long> present{0};
    std::optional<TInMemoryStudy::TOutcome> outcome;
    const long long total = study->Job().UnitCount();
    RunInterruptibly(
        [&](const std::atomic<bool>& stop) { outcome = study->Run(threads, stop, present); },
        [&] {
            if (!progress.is_none()) {
                progress(present.load(), total);
            }
        });
    // The polling wakes only every 50 ms, so the last units can finish after its last call. This
    // one reports the final count.
    if (!progress.is_none()) {
        progress(present.load(), total);
    }
    // The outcome is filled here: had the work thrown or a signal arrived, RunInterruptibly would
    // have thrown instead of returning.
    return TStudyResults(study, std::move(*outcome));
}

// The study written into `folder` as exchange-bias-run --out writes it, with the runner's
// lines for the user (a picture not drawn, files restored). A refusal raises
// ValueError (an input) or OSError (the folder), an output that cannot be written OSError,
// each with the runner's words; a failed realization gives the results with its point
// marked, as the in-memory run does.
py::tuple RunInFolder(const TStudyPointer& study, const std::string& folder,
                      std::optional<std::uint32_t> seed, bool resume, bool force, int threads,
                      const py::object& progress) {
    std::atomic<long long> present{0};
    std::optional<TInMemoryStudy::TFolderOutcome> outcome;
    const long long total = study->Job().UnitCount();
    RunInterruptibly(
        [&](const std::atomic<bool>& stop) {
            outcome = study->RunInFolder(folder, seed, resume, force, threads, stop, present);
        },
        [&] {
            if (!progress.is_none()) {
                progress(present.load(), total);
            }
        });
    std::string message;
    for (const std::string& line : outcome->Messages) {
        message += (message.empty() ? "" : "\n") + line;
    }
    // The outcome is looked at before the status, so a run that reached its summary returns its
    // results even when the status is not 0.
    if (outcome->Outcome) {
        if (!progress.is_none()) {
            // The full count is reported here whatever the counter holds.
            progress(total, total);
        }
        return py::make_tuple(TStudyResults(study, std::move(*outcome->Outcome)),
                              outcome->Messages);
    }
    // 130 is the usual exit status of a program ended by Ctrl+C (128 + signal 2), so it becomes
    // the matching Python exception rather than an error with a message.
    if (outcome->Status == 130) {
        PyErr_SetNone(PyExc_KeyboardInterrupt);
        throw py::error_already_set();
    }
    // The lines are joined in order, so these tests see the start of the first line only. A
    // message that begins with one of the folder options, or a status of 1, gives OSError; the
    // rest give ValueError.
    const bool folderProblem = message.starts_with("--out") || message.starts_with("--resume") ||
                               message.starts_with("--force") || outcome->Status == 1;
    if (folderProblem) {
        PyErr_SetString(PyExc_OSError, message.c_str());
    } else {
        PyErr_SetString(PyExc_ValueError, message.c_str());
    }
    throw py::error_already_set();
}

// An n x n map of row-major entries as a NumPy array of its own.
template <typename T>
py::array_t<T> SquareArray(const std::vector<T>& values, int n) {
    // The array owns its memory, so the vector may go afterwards. The copy follows the length of
    // values, which therefore has to be n x n.
    py::array_t<T> array({n, n});
    std::copy(values.begin(), values.end(), array.mutable_data());
    return array;
}

// A realization's maps as the files name them: random-fields, exchange-constants,
// spins-hmin, spins-hmax and the snapshots (spins-down-0, ...).
py::dict Maps(const TStudyPointer& study, std::size_t point, long long realization) {
    // Checked before the work starts, so that the worker can index job.Points with the point.
    const long long unit = UnitOf(*study, point, realization);
    const TScanJob& job = study->Job();
    std::optional<TRealizationResult> result;
    std::optional<TNumericMaps> numbers;
    RunInterruptibly(
        [&](const std::atomic<bool>& stop) {
            result = study->RunWithMaps(unit, stop);
            // The numbers are made from the same point, seed and edges as the unit itself, so they
            // belong to the lattice whose spins are shown.
            numbers = LatticeNumbers(job.Points[point], job.UnitSeed(unit), job.Dynamics.Edges);
        },
        {});
    py::dict maps;
    maps["random-fields"] = SquareArray(numbers->RandomFields, numbers->Size);
    maps["exchange-constants"] = SquareArray(numbers->ExchangeConstants, numbers->Size);
    for (const auto& [panel, name] :
         {std::pair{TMapPanel::HMin, "spins-hmin"}, std::pair{TMapPanel::HMax, "spins-hmax"}}) {
        const TWholeMap& map = std::as_const(result->Maps).Map(panel);
        // A map of size 0 holds nothing, and its name is left out of the dictionary instead of
        // standing for an empty array.
        if (map.Size > 0) {
            maps[name] = SquareArray(SpinEntriesOf(map), map.Size);
        }
    }
    for (const TSpinSnapshot& snapshot : result->Snapshots) {
        maps[py::str("spins-" + snapshot.Name)] = SquareArray(snapshot.Spins, snapshot.Size);
    }
    return maps;
}

// A read-only N x N view of one of the lattice's maps; the lattice object keeps it alive.
py::array_t<double> MapView(const TExploredLattice& lattice, const double* data, py::handle owner) {
    const auto n = static_cast<py::ssize_t>(lattice.Size());
    // Strides are in bytes. For a 3 x 3 lattice with a capacity of 5, a row step is 5 x 8 = 40
    // bytes, which skips the two unused doubles behind each row; a step of 3 x 8 would read them
    // as sites.
    const auto row = static_cast<py::ssize_t>(lattice.Capacity() * sizeof(double));
    py::array_t<double> view({n, n}, {row, static_cast<py::ssize_t>(sizeof(double))}, data, owner);
    // The array shares the lattice's own memory, so a writable one would let Python code alter the
    // maps in place.
    view.attr("setflags")(py::arg("write") = false);
    return view;
}

void CheckFinite(double h) {
    // NaN compares false with everything, so neither the test for an unchanged field nor the
    // choice of the branch in TExploredLattice would mean anything. The infinite starting field
    // can be read but not asked for again.
    if (!std::isfinite(h)) {
        throw py::value_error("the applied field must be a finite number");
    }
}

// The avalanches of a slow sweep as columns: field, size, magnetization after it.
py::dict AvalancheColumns(const std::vector<TExploredLattice::TStep>& steps) {
    std::vector<double> fields, magnetizations;
    std::vector<std::int64_t> sizes;
    // Each step adds one entry to all three vectors, so row k of the table is the k-th avalanche.
    // A sweep without avalanches gives vectors of length 0.
    for (const TExploredLattice::TStep& step : steps) {
        fields.push_back(step.Field);
        sizes.push_back(step.Size);
        magnetizations.push_back(step.Magnetization);
    }
    py::dict table;
    table["field"] = Column(std::move(fields));
    table["size"] = Column(std::move(sizes));
    table["magnetization"] = Column(std::move(magnetizations));
    return table;
}

}  // namespace

PYBIND11_MODULE(_core, m) {
    m.doc() = "The engines of exchange-bias-run in this process (see the package exchange_bias).";
    m.attr("version") = EB_VERSION;
    // Gives TInputError, thrown by the parser or the memory plan, to Python as ValueError with its
    // message. Any other exception leaves this function again and goes on to the translators
    // registered earlier, pybind11's own among them.
    py::register_exception_translator([](std::exception_ptr error) {
        try {
            if (error) {
                std::rethrow_exception(error);
            }
        } catch (const TInputError& input) {
            PyErr_SetString(PyExc_ValueError, input.Message.c_str());
        }
    });

    // The shared_ptr holder is what lets Run, RunInFolder and Maps take the study as a
    // TStudyPointer.
    py::class_<TInMemoryStudy, std::shared_ptr<TInMemoryStudy>>(m, "Study")
        .def(py::init<std::vector<std::string>>(), py::arg("arguments"))
        .def_property_readonly("seed", [](const TInMemoryStudy& s) { return s.Job().Seed; })
        .def_property_readonly("realizations",
                               [](const TInMemoryStudy& s) { return s.Job().Realizations; })
        .def_property_readonly("is_scan", [](const TInMemoryStudy& s) { return s.Job().IsScan; })
        .def_property_readonly("unit_count",
                               [](const TInMemoryStudy& s) { return s.Job().UnitCount(); })
        // Every option that shapes the results with its text, as a study folder's journal
        // records them.
        .def_property_readonly("manifest",
                               [](const TInMemoryStudy& s) { return s.Options().Manifest; })
        .def("points_json", [](const TInMemoryStudy& s) { return ScanSummaryJson(s.Job()); })
        .def("run", &Run, py::arg("threads"), py::arg("progress"))
        .def("run_in_folder", &RunInFolder, py::arg("folder"), py::arg("seed"), py::arg("resume"),
             py::arg("force"), py::arg("threads"), py::arg("progress"))
        .def("maps", &Maps, py::arg("point"), py::arg("realization"))
        .def(
            "lattice",
            [](const TStudyPointer& study, std::size_t point, long long realization) {
                const TScanJob& job = study->Job();
                // UnitOf throws for a point out of range, so it has to come before
                // job.Points[point] is used.
                const long long unit = UnitOf(*study, point, realization);
                // Each call builds a new lattice that Python owns; moving the field of one does
                // not touch another made for the same realization.
                return std::make_unique<TExploredLattice>(job.Points[point], job.UnitSeed(unit),
                                                          job.Dynamics.Edges);
            },
            py::arg("point"), py::arg("realization"));

    // No constructor is bound: Python gets these objects from Study.run and Study.run_in_folder.
    py::class_<TStudyResults>(m, "StudyResults")
        .def_property_readonly("failed_points", &TStudyResults::FailedPoints)
        .def("loops", &TStudyResults::Loops)
        .def("figures", &TStudyResults::Figures)
        .def("mean_loops", &TStudyResults::MeanLoops)
        .def("avalanches", &TStudyResults::Avalanches)
        .def("avalanche_sizes", &TStudyResults::AvalancheSizes)
        .def("avalanche_durations", &TStudyResults::AvalancheDurations)
        .def("reversal_curves", &TStudyResults::ReversalCurves)
        .def("minor_loops", &TStudyResults::MinorLoops)
        .def("sequence", &TStudyResults::Sequence)
        .def("forc_distribution", &TStudyResults::ForcDistribution, py::arg("point"))
        .def("summary_json", &TStudyResults::SummaryJson, py::arg("point"))
        .def("scan_summary_json", &TStudyResults::ScanSummaryJson)
        .def("table", &TStudyResults::Table);

    // Made through Study.lattice only. The map properties take self as a Python object because
    // MapView needs it as the owner of the array, which keeps the lattice alive as long as a view
    // exists.
    py::class_<TExploredLattice>(m, "Lattice")
        .def_property_readonly("size", &TExploredLattice::Size)
        .def_property_readonly("field", &TExploredLattice::Field)
        .def_property_readonly("spin_sum", &TExploredLattice::SpinSum)
        .def_property_readonly("magnetization", &TExploredLattice::Magnetization)
        .def_property_readonly("random_fields",
                               [](py::object self) {
                                   const auto& l = self.cast<const TExploredLattice&>();
                                   return MapView(l, l.RandomFields(), self);
                               })
        .def_property_readonly("exchange_constants",
                               [](py::object self) {
                                   const auto& l = self.cast<const TExploredLattice&>();
                                   return MapView(l, l.ExchangeConstants(), self);
                               })
        .def_property_readonly("spins",
                               [](py::object self) {
                                   const auto& l = self.cast<const TExploredLattice&>();
                                   return MapView(l, l.Spins(), self);
                               })
        .def(
            "relax",
            [](TExploredLattice& lattice, double h) {
                CheckFinite(h);
                long long reversed = 0;
                // Relax takes no stop flag, so a Ctrl+C during it is raised once the relaxation
                // has ended.
                RunInterruptibly([&](const std::atomic<bool>&) { reversed = lattice.Relax(h); },
                                 {});
                return reversed;
            },
            py::arg("field"))
        .def(
            "sweep_to",
            [](TExploredLattice& lattice, double h) {
                CheckFinite(h);
                std::vector<TExploredLattice::TStep> steps;
                // A Ctrl+C ends the sweep after the avalanche in progress. The lattice keeps the
                // field and spins it has reached, but the exception takes the place of the table,
                // so the steps up to there are not returned.
                RunInterruptibly(
                    [&](const std::atomic<bool>& stop) { steps = lattice.SweepTo(h, stop); }, {});
                return AvalancheColumns(steps);
            },
            py::arg("field"));
}
