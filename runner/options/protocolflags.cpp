// SPDX-License-Identifier: MIT
#include "protocolflags.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "forcdistribution.h"
#include "runparameters.h"
#include "textconversion.h"

namespace {

// "START:STOP:COUNT" with two numbers as the runner reads them and a whole COUNT from 1 up
// to `maximum`.
struct TFieldRange {
    // The ends stay in the order typed and are not compared, so a range may fall as well as rise.
    long double First = 0;
    long double Last = 0;
    // From 1 up to the caller's maximum once ParseFieldRange has returned it; the 0 only stands
    // before parsing.
    int Count = 0;
};

// Cuts the text at its first two colons. In "-1:-3:5" they stand at 2 and 5, so the start is "-1",
// the stop is the 2 characters from position 3, and the count begins at position 6. Anything that
// doesn't fit gives nothing, and the caller forms the message.
std::optional<TFieldRange> ParseFieldRange(const std::string& text, int maximum) {
    const std::size_t first = text.find(':');
    // With no first colon the search must not go on: npos + 1 wraps to 0 and would start again at
    // the beginning. Passing npos along lets the one test below cover both missing colons.
    const std::size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos) {
        return std::nullopt;
    }
    const std::optional<long double> start = TextToReal(ToUtf32(text.substr(0, first)), U'.');
    const std::optional<long double> stop =
        TextToReal(ToUtf32(text.substr(first + 1, second - first - 1)), U'.');
    TFieldRange range;
    const char* end = text.data() + text.size();
    // The count must reach the end of the text, which also refuses a third colon: "1:2:3:4" stops
    // after the 3.
    const auto [stopped, error] = std::from_chars(text.data() + second + 1, end, range.Count);
    if (!start || !stop || error != std::errc() || stopped != end || range.Count < 1 ||
        range.Count > maximum) {
        return std::nullopt;
    }
    range.First = *start;
    range.Last = *stop;
    return range;
}

}  // namespace

// Binds the options to flags, which must outlive the parse. Their group only gives them a heading
// of their own in the help; as it isn't the group of running options, they count as part of the
// study.
void AddProtocolFlags(CLI::App& app, TProtocolFlags& flags) {
    const char* const group = "Field protocols (relaxed and adiabatic dynamics)";
    app.add_option("--forc", flags.Forc,
                   "first-order reversal curves: COUNT reversal fields H_r from HR_START to "
                   "HR_STOP on the descending branch's field grid (--steps; each end taken to the "
                   "nearest grid field), each curve rising from H_r to H0 through the same grid; "
                   "forc.csv, forc-mean.csv and the FORC distribution (forc-distribution.csv, "
                   ".npy)")
        ->type_name("HR_START:HR_STOP:COUNT")
        ->group(group);
    app.add_option("--forc-smoothing", flags.Smoothing,
                   "smoothing factor SF of the FORC distribution: a second-order fit over "
                   "(2 SF + 1) x (2 SF + 1) grid points, 1 to 20. Default 3")
        ->option_text("SF")
        ->capture_default_str()
        ->group(group);
    app.add_option("--minor", flags.Minor,
                   "minor loops: the descending branch down to HA, then COUNT loops up to HB and "
                   "back on the same field grid, without a reset; minor.csv")
        ->type_name("HA:HB:COUNT")
        ->group(group);
    app.add_option("--fields", flags.Fields,
                   "a field sequence: one applied field per line (# comments), applied in order "
                   "from H0; sequence.csv")
        ->type_name("FILE")
        ->group(group);
}

// --fields is left out because a sequence brings its own fields and doesn't use the grid that
// --steps sets.
bool UsesFieldGrid(const CLI::App& app) {
    return app.count("--forc") > 0 || app.count("--minor") > 0;
}

// Needs the parsed app as well as the flags, because the count tells an option that wasn't given
// from one given an empty value. The dynamics must have been chosen before.
TProtocolChoice ChooseProtocols(const CLI::App& app, const TProtocolFlags& flags,
                                TDynamics dynamics) {
    TProtocolChoice choice;
    // Sets the error and returns a copy of choice, so a refusal is a single return statement in
    // the function itself.
    const auto refuse = [&](const std::string& message) {
        choice.Error = message;
        return choice;
    };
    for (const char* option : {"--forc", "--minor", "--fields"}) {
        if (app.count(option) > 0 && dynamics == TDynamics::Window) {
            return refuse(std::string(option) +
                          ": the window's dynamics run the major loop only; use --dynamics "
                          "relaxed or adiabatic.");
        }
    }
    // Converted even without --forc, so the default text has to be a valid factor too. It comes
    // before the ranges because the FORC request below takes the number.
    int smoothing = 0;
    const char* end = flags.Smoothing.data() + flags.Smoothing.size();
    const auto [stopped, error] = std::from_chars(flags.Smoothing.data(), end, smoothing);
    if (error != std::errc() || stopped != end || smoothing < 1 || smoothing > MaxForcSmoothing) {
        return refuse("--forc-smoothing: '" + flags.Smoothing +
                      "' is not a valid smoothing factor: use 1 to " +
                      std::to_string(MaxForcSmoothing) + ".");
    }
    if (app.count("--forc-smoothing") > 0 && app.count("--forc") == 0) {
        return refuse("--forc-smoothing: only the FORC distribution is smoothed; give --forc.");
    }
    // The range an option gives, or nothing when it is not given or refused.
    const auto range = [&](const char* option, const std::string& text, const char* form,
                           int maximum) -> std::optional<TFieldRange> {
        if (app.count(option) == 0) {
            return std::nullopt;
        }
        const std::optional<TFieldRange> parsed = ParseFieldRange(text, maximum);
        if (!parsed) {
            choice.Error = std::string(option) + ": '" + text + "' is not " + form +
                           " (two fields, '.' as the decimal separator, and COUNT from 1 to " +
                           std::to_string(maximum) + ").";
        }
        return parsed;
    };
    if (const auto forc =
            range("--forc", flags.Forc, "HR_START:HR_STOP:COUNT", MaxReversalCurves)) {
        choice.Options.Forc = TForcRequest{forc->First, forc->Last, forc->Count, smoothing};
    }
    if (const auto minor = range("--minor", flags.Minor, "HA:HB:COUNT", MaxMinorLoops)) {
        choice.Options.Minor = TMinorRequest{minor->First, minor->Last, minor->Count};
    }
    if (choice.Error) {
        return choice;
    }
    // Only the name is stored. An absent option leaves FieldsFile unset, and an empty name is
    // refused here.
    if (app.count("--fields") > 0) {
        if (flags.Fields.empty()) {
            return refuse("--fields: the file name is empty.");
        }
        choice.FieldsFile = flags.Fields;
    }
    return choice;
}

// The name is part of the text, so the same contents under another path give a different manifest
// entry.
std::string FieldsManifestText(const std::string& file) {
    // Binary mode keeps line ends as they are in the file, so the digest depends on the bytes
    // alone and not on the platform's text translation.
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        return file;  // the reader refuses it before any work
    }
    // FNV-1a, 64 bits.
    std::uint64_t digest = 14695981039346656037ull;
    // The buffer iterator passes on every byte, spaces and line ends included, so a changed
    // comment in the file changes the digest as well. The cast matters where char is signed: a
    // byte above 127 would otherwise be extended to 64 bits with ones. The product is meant to
    // wrap modulo 2^64.
    for (std::istreambuf_iterator<char> c(stream), end; c != end; ++c) {
        digest = (digest ^ static_cast<unsigned char>(*c)) * 1099511628211ull;
    }
    // Room for 16 hexadecimal digits and the closing null. Padding with zeros keeps the width the
    // same for small digests.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest));
    return file + " (contents " + hex + ")";
}
