// SPDX-License-Identifier: MIT
#include "runparameters.h"

#include <cmath>
#include <limits>

#include "checkedarith.h"
#include "generalformat.h"
#include "latticesize.h"
#include "loopplotgeometry.h"
#include "sweepsequence.h"
#include "textconversion.h"

std::u32string ToUtf32(const std::string& utf8) {
    std::u32string text;
    for (std::size_t k = 0; k < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[k]);
        const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        char32_t code = length == 1 ? byte : byte & (0x3F >> (length - 1));
        for (int m = 1; m < length && k + m < utf8.size(); ++m) {
            code = (code << 6) | (static_cast<unsigned char>(utf8[k + m]) & 0x3F);
        }
        text.push_back(code);
        k += length;
    }
    return text;
}

int ParameterIndex(TParameter parameter) {
    for (int k = 0; k < ParameterCount; ++k) {
        if (ParameterOptions[k].Parameter == parameter) {
            return k;
        }
    }
    return 0;
}

bool IsIntegerParameter(int parameter) {
    const TParameter which = ParameterOptions[parameter].Parameter;
    return which == TParameter::LatticeSize || which == TParameter::FieldSteps;
}

namespace {

// Runs a conversion or check and turns its CommandError into an input error that
// names the option(s) it came from.
template <typename Check>
auto Named(const std::string& options, Check&& check) {
    try {
        return check();
    } catch (const CommandError& error) {
        throw TInputError{options + ": " + WithFullStop(error.what())};
    }
}

// The parameter's value as the commands will read it.
long double RealValue(const TRunParameters& p, int k) {
    if (p.Exact[k]) {
        return *p.Exact[k];
    }
    return Named(ParameterOptions[k].Option,
                 [&] { return ReadRealText(ToUtf32(p.Texts[k]), U'.'); });
}

// A whole number written the way the window's boxes also read hexadecimal ("$10",
// "x10", "0x10"): the runner takes decimal digits only, as every other option does.
void CheckDecimalDigits(const TRunParameters& p, int k) {
    if (p.Texts[k].find_first_of("$xX") != std::string::npos) {
        throw TInputError{std::string(ParameterOptions[k].Option) + ": '" + p.Texts[k] +
                          "' is a hexadecimal number: give it in decimal digits (" +
                          std::to_string(static_cast<long long>(p.Values[k])) + ")."};
    }
}

// A real value the commands would store into a double must fit one.
void CheckDoubleRange(const TRunParameters& p, int k) {
    if (p.Converted[k] && std::fabs(p.Values[k]) > std::numeric_limits<double>::max()) {
        throw TInputError{std::string(ParameterOptions[k].Option) + ": '" + p.Texts[k] +
                          "' is beyond the range of a double (magnitudes up to about 1.8e308): "
                          "give a smaller value."};
    }
}

// What the runner refuses although the window would take it: a study without a
// meaningful loop (no step, or a field range that is empty or runs upward).
void CheckMeaningfulLoop(const TRunParameters& p) {
    if (p.Steps < 1) {
        throw TInputError{"--steps: '" + p.Text(TParameter::FieldSteps) +
                          "' is not a valid number of field steps: use 1 or more."};
    }
    const long double h0 = p.Values[ParameterIndex(TParameter::InitialField)];
    const long double hmin = p.Values[ParameterIndex(TParameter::MinimumField)];
    if (!(h0 > hmin)) {
        throw TInputError{
            "--h0/--hmin: the loop sweeps from H0 down to Hmin and back, so --h0 "
            "must be above --hmin (here '" +
            p.Text(TParameter::InitialField) + "' and '" + p.Text(TParameter::MinimumField) +
            "'): give a wider field range."};
    }
}

}  // namespace

const std::string& TRunParameters::Text(TParameter parameter) const {
    return Texts[ParameterIndex(parameter)];
}

TRunParameters DefaultParameters() {
    TRunParameters parameters;
    for (int k = 0; k < ParameterCount; ++k) {
        parameters.Texts[k] = ParameterOptions[k].Default;
    }
    return parameters;
}

void ConvertAndCheck(TRunParameters& p) {
    for (int k = 0; k < ParameterCount; ++k) {
        const TParameterOption& option = ParameterOptions[k];
        const std::u32string text = ToUtf32(p.Texts[k]);
        p.Converted[k] = true;
        if (option.Parameter == TParameter::EnhancementConstant) {
            continue;  // after the dilution level: see below
        }
        if (option.Parameter == TParameter::LatticeSize ||
            option.Parameter == TParameter::FieldSteps) {
            const std::int32_t value = Named(option.Option, [&] { return ReadIntegerText(text); });
            p.Values[k] = value;
            (option.Parameter == TParameter::LatticeSize ? p.Size : p.Steps) = value;
            CheckDecimalDigits(p, k);
        } else {
            p.Values[k] = RealValue(p, k);
            CheckDoubleRange(p, k);
        }
    }
    Named("--size", [&] {
        if (p.Size > MaxRunnerLatticeSize) {
            throw CommandError("'" + p.Text(TParameter::LatticeSize) +
                               "' is not a valid lattice size: use 1 to 46340, since the "
                               "commands count the N x N sites in a 32-bit integer");
        }
        return CheckLatticeSize(p.Size, p.Text(TParameter::LatticeSize), MaxRunnerLatticeSize);
    });
    const double dilution = Named("--dilution", [&] {
        return StoreDouble(p.Values[ParameterIndex(TParameter::DilutionLevel)]);
    });
    // The exchange command reads the enhancement constant only at a site it enhances,
    // and none is enhanced unless the dilution level is above 0: then any text will do,
    // and one that is a number still gives its value to the files.
    const int enhancement = ParameterIndex(TParameter::EnhancementConstant);
    if (dilution > 0.0) {
        p.Values[enhancement] = RealValue(p, enhancement);
        CheckDoubleRange(p, enhancement);
    } else if (const std::optional<long double> value =
                   p.Exact[enhancement] ? p.Exact[enhancement]
                                        : TextToReal(ToUtf32(p.Texts[enhancement]), U'.');
               value && std::fabs(*value) <= std::numeric_limits<double>::max()) {
        p.Values[enhancement] = *value;
    } else {
        p.Converted[enhancement] = false;
    }
    CheckMeaningfulLoop(p);

    // What "Run" computes before its first sweep, with the same arithmetic, so that a
    // study that could only fail in every realization is refused up front.
    const long double h0 = p.Values[ParameterIndex(TParameter::InitialField)];
    const long double hmin = p.Values[ParameterIndex(TParameter::MinimumField)];
    Named("--h0", [&] { return StoreDouble(h0); });
    // A step count of 0 is what makes the division fail: say so.
    const double fieldStep = Named(p.Steps == 0 ? "--steps 0" : "--h0/--hmin/--steps", [&] {
        return StoreDouble(CheckedDivide(std::fabs(h0) + std::fabs(hmin),
                                         static_cast<long double>(p.Steps) * 0.5L));
    });
    const bool bothLimitsZero = h0 == 0.0L && hmin == 0.0L;
    if (fieldStep == 0.0 && !bothLimitsZero) {
        throw TInputError{"--h0/--hmin/--steps: " + WithFullStop(ZeroFieldStepMessage)};
    }
    const TLoopPlotScale scale =
        Named("--h0/--hmin", [&] { return TLoopPlotScale::Compute(h0, hmin); });
    const double start = static_cast<double>(h0);
    if (start <= h0 + fieldStep && start >= hmin - fieldStep) {
        Named("--h0/--hmin", [&] {
            return SweepProgressValue(scale.H0, scale.Hmin, TSweepBranch::Descending,
                                      StoreDouble(static_cast<long double>(start) - fieldStep));
        });
    }
}

TRunParameters WithSize(TRunParameters parameters, std::int32_t size) {
    const int index = ParameterIndex(TParameter::LatticeSize);
    parameters.Texts[index] = std::to_string(size);
    parameters.Exact[index].reset();
    parameters.Values[index] = size;
    parameters.Size = size;
    return parameters;
}
