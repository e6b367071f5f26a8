// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "forcdistribution.h"
#include "forcfigures.h"

// The files of a FORC distribution (ForcDistribution) on its grid. Numbers are the
// shortest texts that read back as the same doubles.

// forc-distribution.csv: hr,h,hc,hu,rho at every grid point where rho is defined, the
// curves in rising reversal field and each in rising field.
std::string ForcDistributionCsv(const TForcGrid& grid, const std::vector<double>& rho);

// summary.json's "forc": smoothing, peak_hc, peak_hu, peak_rho, hu_width, centre_hc,
// centre_hu (null where a figure is empty) and centre_fraction.
nlohmann::ordered_json ForcSummaryJson(int smoothing, const TForcFigures& figures);

// Writes forc-distribution.csv and the NumPy files: forc-distribution.npy (float64,
// shape (reversal fields, fields), NaN where rho is undefined), forc-hr.npy (shape
// (reversal fields, 1)) and forc-h.npy (shape (1, fields)), so that (h - hr) / 2 and
// (h + hr) / 2 broadcast to H_c and H_u of every point. Throws std::runtime_error.
void WriteForcDistributionFiles(const std::filesystem::path& folder, const TForcGrid& grid,
                                const std::vector<double>& rho);
