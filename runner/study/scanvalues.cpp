// SPDX-License-Identifier: MIT
#include "scanvalues.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

#include "decimalrange.h"
#include "textconversion.h"

namespace {

// One option's values: texts, and for a range the exact values behind them.
struct TAxis {
    // Texts and Exact run in parallel: both hold one entry for each value, and ScanPoints reads
    // them at the same index.
    std::vector<std::string> Texts;
    // An entry is empty when the commands are to convert the text themselves, and set only for a
    // range value formed in extended precision.
    std::vector<std::optional<long double>> Exact;
};

// Empty pieces are kept: "1,,2" gives "1", "" and "2", and an empty text gives one empty piece.
// The result therefore has at least one element, which lets ScanPointCount divide by a list's
// length.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string::npos;
         start = end + 1) {
        parts.push_back(text.substr(start, end - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

TInputError RangeError(int k, const std::string& text, const std::string& why) {
    return TInputError{std::string(ParameterOptions[k].Option) + ": '" + text +
                       "' is not a valid range: " + why + "."};
}

// Converts one end of a range. The whole range is passed along only so that the error can quote
// what the user typed.
long double RangeEnd(int k, const std::string& range, const std::string& text) {
    const std::optional<long double> value = TextToReal(ToUtf32(text), U'.');
    if (!value) {
        throw RangeError(k, range, "'" + text + "' is not a valid floating point value");
    }
    return *value;
}

struct TRangeEnds {
    long double Start = 0;
    long double Stop = 0;
    long long Count = 0;
};

// A range's ends and count, checked.
TRangeEnds RangeEnds(int k, const std::string& text) {
    const std::vector<std::string> parts = Split(text, ':');
    if (parts.size() != 3) {
        throw RangeError(k, text, "use START:STOP:COUNT");
    }
    TRangeEnds ends{RangeEnd(k, text, parts[0]), RangeEnd(k, text, parts[1]), 0};
    long long& count = ends.Count;
    // from_chars stops at the first character that is no digit, so comparing its end with the
    // text's end refuses "5x" and "5.0". A count below 2 is refused because the step formula
    // divides by count - 1.
    const auto [end, error] =
        std::from_chars(parts[2].data(), parts[2].data() + parts[2].size(), count);
    if (error != std::errc() || end != parts[2].data() + parts[2].size() || count < 2 ||
        count > MaxScanPoints) {
        throw RangeError(
            k, text, "the count must be a whole number from 2 to " + std::to_string(MaxScanPoints));
    }
    // Two finite ends can still lie so far apart that their difference is infinite, and every
    // value of the range is built from that width.
    if (!std::isfinite(ends.Stop - ends.Start)) {
        throw RangeError(k, text, "its width overflows");
    }
    return ends;
}

// A list's items, checked: an item with a leading zero after another item ("0,04") is
// a decimal comma far more often than the number 4.
std::vector<std::string> ListItems(int k, const std::string& text) {
    std::vector<std::string> items = Split(text, ',');
    // Starts at the second item because the message joins an item to the one before it: "0,04" is
    // split into "0" and "04", and the message suggests 0.04. An item such as "0.02" passes, since
    // its second character is no digit.
    for (std::size_t item = 1; item < items.size(); ++item) {
        const std::string& value = items[item];
        if (value.size() > 1 && value[0] == '0' &&
            std::isdigit(static_cast<unsigned char>(value[1]))) {
            throw TInputError{std::string(ParameterOptions[k].Option) + ": '" + text +
                              "' has the item '" + value +
                              "' with a leading zero: the decimal separator is '.' (" +
                              items[item - 1] + '.' + value + "), the list separator ','."};
        }
    }
    return items;
}

// How many values the option's text gives, checked but not yet formed.
long long AxisLength(int k, const std::string& text) {
    // A colon anywhere makes the text a range, and only its stated count is read, so a huge count
    // is refused before any value is stored.
    if (text.find(':') != std::string::npos) {
        return RangeEnds(k, text).Count;
    }
    return static_cast<long long>(ListItems(k, text).size());
}

TAxis Range(int k, const std::string& text) {
    const TRangeEnds ends = RangeEnds(k, text);
    const long double start = ends.Start;
    const long long count = ends.Count;
    const long double width = ends.Stop - ends.Start;
    TAxis axis;
    // Whole-number parameters skip the decimal path because each of their values must pass the
    // check in the loop below.
    if (!IsIntegerParameter(k)) {
        const std::vector<std::string> parts = Split(text, ':');
        if (auto texts = DecimalRangeTexts(parts[0], parts[1], count)) {
            axis.Texts = std::move(*texts);
            // No exact values here: the commands convert these texts just as they convert typed
            // ones.
            axis.Exact.assign(axis.Texts.size(), std::nullopt);
            return axis;
        }
    }
    for (long long step = 0; step < count; ++step) {
        // Size 20:40:3 has width 40 - 20 = 20, and step 1 gives 20 + 1 * 20 / 2 = 30.
        const long double value =
            start + static_cast<long double>(step) * width / static_cast<long double>(count - 1);
        if (IsIntegerParameter(k)) {
            // A whole-number range must hit whole numbers at every step: 20:25:3 is refused
            // because its middle value is 22.5.
            if (value != std::nearbyint(value) || std::fabs(value) > 2147483647.0L) {
                throw RangeError(k, text,
                                 ShortestExtendedText(value) +
                                     " is not a whole number from -2147483648 to 2147483647");
            }
            axis.Texts.push_back(std::to_string(static_cast<long long>(value)));
            axis.Exact.push_back(std::nullopt);
        } else {
            axis.Texts.push_back(ShortestExtendedText(value));
            axis.Exact.push_back(value);
        }
    }
    return axis;
}

TAxis Values(int k, const std::string& text) {
    if (text.find(':') != std::string::npos) {
        return Range(k, text);
    }
    TAxis axis;
    axis.Texts = ListItems(k, text);
    axis.Exact.assign(axis.Texts.size(), std::nullopt);
    return axis;
}

}  // namespace

bool IsScanText(const std::string& text) {
    return text.find_first_of(",:") != std::string::npos;
}

long long ScanPointCount(const TRunParameters& parameters) {
    long long total = 1;
    std::string options, product;
    for (int k = 0; k < ParameterCount; ++k) {
        if (IsScanText(parameters.Texts[k])) {
            const long long length = AxisLength(k, parameters.Texts[k]);
            // Divides before multiplying so that the product cannot overflow. With total 1000 and
            // length 1001, 1000000 / 1001 is 999, so total becomes 1000001. It then stays over the
            // limit, while the loop goes on so that the message names every scanned option.
            total = total > MaxScanPoints / length ? MaxScanPoints + 1 : total * length;
            options += (options.empty() ? "" : "/") + std::string(ParameterOptions[k].Option);
            product += (product.empty() ? "" : " x ") + std::to_string(length);
        }
    }
    if (total > MaxScanPoints) {
        throw TInputError{options + ": the scan would have " + product + " points; at most " +
                          std::to_string(MaxScanPoints) + " are allowed."};
    }
    return total;
}

std::vector<TRunParameters> ScanPoints(const TRunParameters& parameters) {
    // Called for its checks, with the count dropped: a bad option or too large a scan throws
    // before any point is stored.
    ScanPointCount(parameters);
    std::vector<TRunParameters> points{parameters};
    for (int k = 0; k < ParameterCount; ++k) {
        if (!IsScanText(parameters.Texts[k])) {
            continue;
        }
        const TAxis axis = Values(k, parameters.Texts[k]);
        std::vector<TRunParameters> crossed;
        crossed.reserve(points.size() * axis.Texts.size());
        for (const TRunParameters& point : points) {
            // The new option runs in the inner loop, which keeps earlier options varying slowest:
            // size "10,20" with sd "1,2" gives (10,1), (10,2), (20,1), (20,2).
            for (std::size_t v = 0; v < axis.Texts.size(); ++v) {
                crossed.push_back(point);
                crossed.back().Texts[k] = axis.Texts[v];
                crossed.back().Exact[k] = axis.Exact[v];
            }
        }
        points = std::move(crossed);
    }
    return points;
}

std::string ShortestExtendedText(long double value) {
    char buffer[64];
    // Without a format or precision, to_chars writes the shortest text that reads back as the same
    // value. It adds no terminating zero, so the string is built from the two pointers.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}
