// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "protocolcurves.h"

// The field protocols' curves of a result as bytes and back, bit for bit, for the result's
// coding (resultcodec.h): doubles as their bit patterns, counts as 64-bit integers.
std::string EncodeProtocolCurves(const TProtocolCurves& curves);

// Throws std::runtime_error on bytes that are not whole encoded curves.
TProtocolCurves DecodeProtocolCurves(const std::string& bytes);
