// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "protocoloptions.h"
#include "runparameters.h"

// A run's protocols once its points are converted: the field sequence file read, with
// the bound of the largest |E + h| among the points' lattices (fieldbound.h), and every
// point's reversal fields and minor loops placed on its field grid (protocolplan.h).
// Throws TInputError, one line naming the option, before any work.
TProtocolOptions PrepareProtocols(TProtocolOptions requested,
                                  const std::optional<std::string>& fieldsFile,
                                  const std::vector<TRunParameters>& points);
