// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "runparameters.h"

// A parameter option holds one text, a list "0,0.02,0.04" or a range
// "start:stop:count". The runner's texts always use "." as the decimal separator, so
// "," and ":" never belong to a single value.
bool IsScanText(const std::string& text);

// The most points a scan may have.
inline constexpr long long MaxScanPoints = 1000000;

// How many points the scan has, after checking every option's list or range and
// without forming any value. Throws TInputError naming the option, or the scanned
// options when there would be more than MaxScanPoints.
long long ScanPointCount(const TRunParameters& parameters);

// The points of a scan: the cross product of every option's values, the first option
// (size) varying slowest. List elements stay texts and are converted as a single value
// would be; range values start + k (stop - start) / (count - 1) are computed on the
// decimal texts when every value is a decimal of at most 18 significant digits (and are
// then texts too, as typed), otherwise formed in extended precision and handed to the
// commands as they are. Without scan texts the one point
// is the parameters themselves. Counts the points first (ScanPointCount). Throws
// TInputError naming the option.
std::vector<TRunParameters> ScanPoints(const TRunParameters& parameters);

// The shortest text that reads back (with strtold) as the same extended value.
std::string ShortestExtendedText(long double value);
