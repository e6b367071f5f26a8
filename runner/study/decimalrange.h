// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

// The points start + i (stop - start) / (count - 1) of a range computed exactly on the
// decimal texts of its ends, when every point is a terminating decimal of at most 18
// significant digits: "0:0.18:10" gives "0", "0.02", ..., "0.18", each then converted
// exactly as if typed into a box. Nothing when an end is not a plain decimal ("1/3" is
// not one either way) or some point would need more digits.
std::optional<std::vector<std::string>> DecimalRangeTexts(const std::string& start,
                                                          const std::string& stop, long long count);
