// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "headlessport.h"

// A realization's result as bytes and back, bit for bit: the journal keeps it so that a
// resumed run can write its files without running the unit again, and the ranks of an
// MPI job send it to rank 0. Doubles travel as their bit patterns, in this machine's
// byte order (every rank of a job and every run of a journal are the same program).
std::string EncodeResult(const TRealizationResult& result);

// Throws std::runtime_error on bytes that are not a whole encoded result.
TRealizationResult DecodeResult(const std::string& bytes);
