// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "headlessport.h"

// NumPy's .npy format 1.0 (https://numpy.org/doc/stable/reference/generated/numpy.lib.format.html):
// the magic "\x93NUMPY", version 1.0, the header's length (2 bytes, little-endian), the
// header (a Python dict literal padded with spaces to a multiple of 64 bytes, ending in
// a newline), then the values row by row, little-endian. numpy.load reads them exactly.
std::string NpyFloat64(const std::vector<double>& values, int rows, int columns);
std::string NpyInt8(const std::vector<std::int8_t>& values, int rows, int columns);

// The spins of a spin map (spins-hmin, spins-hmax) as entries +1, -1, 0.
std::vector<std::int8_t> SpinEntriesOf(const TWholeMap& map);

// A realization's maps into the folder: the PNG pictures of imagefiles.h, and beside them
// random-fields.npy and exchange-constants.npy (float64, the stored doubles, from
// `numbers`), spins-hmin.npy and spins-hmax.npy (int8), and for every snapshot
// spins-<name>.png and spins-<name>.npy. Rows are i = 1..N, columns j = 1..N (the
// pictures put i to the right, as the window's panels do). Throws std::runtime_error.
void WriteRealizationMaps(const std::filesystem::path& folder, const TRealizationResult& result,
                          const TNumericMaps& numbers);

// The subfolder of realization r's maps under --maps all: r-0000, r-0001, ... at least
// four digits.
std::string RealizationMapFolder(long long realization);
