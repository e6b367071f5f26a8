// SPDX-License-Identifier: MIT
// Lists, ranges and decimal ranges of the seven parameter options, one text per line, and
// the window's conversions of every point: each is refused with TInputError naming its
// option or gives as many points as counted, never crashing on any text.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "decimalrange.h"
#include "scanvalues.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    TRunParameters parameters = DefaultParameters();
    std::size_t start = 0;
    for (int k = 0; k < ParameterCount && start <= input.size(); ++k) {
        const std::size_t end = std::min(input.find('\n', start), input.size());
        parameters.Texts[k] = input.substr(start, end - start);
        start = end + 1;
    }
    try {
        const long long count = ScanPointCount(parameters);
        if (count <= 64) {
            std::vector<TRunParameters> points = ScanPoints(parameters);
            if (static_cast<long long>(points.size()) != count) {
                __builtin_trap();
            }
            for (TRunParameters& point : points) {
                try {
                    ConvertAndCheck(point);
                } catch (const TInputError&) {
                }
            }
        }
    } catch (const TInputError&) {
    }
    // The first line as START:STOP:COUNT of a decimal range.
    const std::string& range = parameters.Texts[0];
    const std::size_t first = range.find(':'), second = range.find(':', first + 1);
    long long count = 0;
    if (first != std::string::npos && second != std::string::npos &&
        std::from_chars(range.data() + second + 1, range.data() + range.size(), count).ec ==
            std::errc() &&
        count <= 1000) {
        const auto texts = DecimalRangeTexts(range.substr(0, first),
                                             range.substr(first + 1, second - first - 1), count);
        if (texts && static_cast<long long>(texts->size()) != count) {
            __builtin_trap();
        }
    }
    return 0;
}
