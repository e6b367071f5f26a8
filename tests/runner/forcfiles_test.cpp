// SPDX-License-Identifier: MIT
// The files of a FORC distribution: the table of defined points, the summary's figures,
// and the NumPy arrays as numpy reads them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "forcfiles.h"

namespace {

// Three curves from -1, -0.5 and 0 on the fields -1 .. 0.5; rho as the estimator would
// leave it, undefined at the cells the curves never reached and at a border cell.
TForcGrid Grid() {
    return {{-1, -0.5, 0}, {-1, -0.5, 0, 0.5}, std::vector<double>(12, 0.0)};
}
const std::vector<double> Rho{NAN, 0.1, 2,   -0.25,  //
                              NAN, 0,   3,   1e-17,  //
                              NAN, NAN, NAN, 7};

TEST(ForcFiles, TableHoldsEveryDefinedPointInGridOrder) {
    EXPECT_EQ(ForcDistributionCsv(Grid(), Rho),
              "hr,h,hc,hu,rho\n"
              "-1,-0.5,0.25,-0.75,0.1\n"
              "-1,0,0.5,-0.5,2\n"
              "-1,0.5,0.75,-0.25,-0.25\n"
              "-0.5,-0.5,0,-0.5,0\n"
              "-0.5,0,0.25,-0.25,3\n"
              "-0.5,0.5,0.5,0,1e-17\n"
              "0,0.5,0.25,0.25,7\n");
}

TEST(ForcFiles, SummaryNamesEveryFigureAndLeavesEmptyOnesNull) {
    TForcFigures figures;
    figures.PeakHc = 4;
    figures.PeakHu = -0.125;
    figures.PeakRho = 2.5;
    figures.CentreHc = 4.1;
    figures.CentreHu = -0.1;
    EXPECT_EQ(ForcSummaryJson(3, figures).dump(),
              "{\"smoothing\":3,\"peak_hc\":4.0,\"peak_hu\":-0.125,\"peak_rho\":2.5,"
              "\"hu_width\":null,\"centre_hc\":4.1,\"centre_hu\":-0.1,\"centre_fraction\":0.1}");
}

// numpy (python3-numpy) reads the arrays with their shapes, NaN where rho is undefined,
// and the grids broadcast to H_c and H_u of every point.
TEST(ForcFiles, NumpyReadsTheDistributionAndItsGrid) {
    if (std::system("/usr/bin/python3 -c 'import numpy' 2>/dev/null") != 0) {
        GTEST_SKIP() << "python3-numpy is not installed";
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("eb-forc-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    WriteForcDistributionFiles(folder, Grid(), Rho);
    const std::string check =
        "/usr/bin/python3 -c \"import numpy, os\n"
        "os.chdir('" +
        folder.string() +
        "')\n"
        "rho = numpy.load('forc-distribution.npy')\n"
        "hr, h = numpy.load('forc-hr.npy'), numpy.load('forc-h.npy')\n"
        "assert rho.shape == (3, 4) and hr.shape == (3, 1) and h.shape == (1, 4)\n"
        "assert numpy.isnan(rho).sum() == 5 and rho[1, 3] == 1e-17 and rho[2, 3] == 7\n"
        "hu = (h + hr) / 2\n"
        "assert hu.shape == (3, 4) and hu[1, 2] == -0.25 and ((h - hr) / 2)[0, 3] == 0.75\"";
    EXPECT_EQ(std::system(check.c_str()), 0);
    std::filesystem::remove_all(folder);
}

}  // namespace
