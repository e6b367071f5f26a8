// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "commandport.h"

// The seven parameters of one study, as the texts the window's boxes would hold.
// The runner hands the texts themselves to the commands, which convert them with the
// window's rules ("." as the decimal separator), so a realization sees exactly what a
// window session with these texts sees.
struct TParameterOption {
    const char* Option;       // "--size"
    const char* Key;          // "size": the name in files
    TParameter Parameter;     // what the commands read it as
    const char* Default;      // the window's initial text
    const char* Description;  // for --help
};

inline constexpr int ParameterCount = 7;

// In the order the window lays its boxes out: size, exchange, random field, sweep.
inline constexpr std::array<TParameterOption, ParameterCount> ParameterOptions{{
    {"--size", "size", TParameter::LatticeSize, "20", "lattice edge N (N x N sites, 1..46340)"},
    {"--enhancement", "enhancement", TParameter::EnhancementConstant, "10",
     "exchange constant J of an enhanced site"},
    {"--dilution", "dilution", TParameter::DilutionLevel, "0.04",
     "dilution level: a site is enhanced when its uniform number lies below it"},
    {"--sd", "sd", TParameter::StandardDeviation, "2",
     "standard deviation of the Gaussian random fields"},
    {"--h0", "h0", TParameter::InitialField, "3", "initial (and maximum) applied field"},
    {"--hmin", "hmin", TParameter::MinimumField, "-3", "minimum applied field"},
    {"--steps", "steps", TParameter::FieldSteps, "300", "number of field steps of the whole loop"},
}};

// The largest lattice edge: N x N must stay a 32-bit integer.
inline constexpr int MaxRunnerLatticeSize = 46340;

struct TRunParameters {
    std::array<std::string, ParameterCount> Texts;  // UTF-8, in ParameterOptions order
    // A value of a scan range, formed in extended precision: the commands read it
    // instead of converting the text, which then only names it in messages and files.
    std::array<std::optional<long double>, ParameterCount> Exact;

    // Converted values, for files and memory estimates.
    std::int32_t Size = 0;
    std::int32_t Steps = 0;
    std::array<long double, ParameterCount> Values{};
    // False for a text that is no number, which only the enhancement constant may be
    // when no site can be enhanced (the commands then never convert it).
    std::array<bool, ParameterCount> Converted{};

    const std::string& Text(TParameter parameter) const;
};

// The window's initial texts.
TRunParameters DefaultParameters();

// The same parameters on a lattice of another size (converted parameters).
TRunParameters WithSize(TRunParameters parameters, std::int32_t size);

// Converts every text with the window's rules (or takes its exact value) and checks what a run
// would refuse before it touches the lattice: the size bound, the field step and the plot scale.
// Throws TInputError naming the option(s) and carrying the window's message.
void ConvertAndCheck(TRunParameters& parameters);

// The index of a box's parameter in ParameterOptions.
int ParameterIndex(TParameter parameter);

// True for the two whole-number parameters, size and steps.
bool IsIntegerParameter(int parameter);

// UTF-8 to one code unit per character, as the conversions take their texts.
std::u32string ToUtf32(const std::string& utf8);

struct TInputError {
    std::string Message;  // one line, without the program name
};
