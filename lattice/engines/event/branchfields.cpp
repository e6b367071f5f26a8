// SPDX-License-Identifier: MIT
#include "branchfields.h"

#include <cmath>

namespace {

// StoreDouble without the throw: false where the command would raise an error.
bool Store(long double value, double& stored) {
    stored = static_cast<double>(value);
    return std::isfinite(stored);
}

}  // namespace

TBranchFields ComputeBranchFields(const TSweepInputs& in, std::size_t maxSteps) {
    TBranchFields fields;
    // A zero step would repeat one field for ever; the command refuses it or stops in
    // the frame, and nothing of it is held.
    if (in.FieldStep == 0.0) {
        return fields;
    }
    const long double upperBound = in.H0 + in.FieldStep;
    const long double lowerBound = in.Hmin - in.FieldStep;
    if (!Store(in.H0, fields.InitialField)) {
        return fields;
    }
    double h = fields.InitialField;
    while (h <= upperBound && h >= lowerBound) {
        if (fields.Descending.size() == maxSteps) {
            return fields;
        }
        fields.Descending.push_back(h);
        if (!Store(static_cast<long double>(h) - in.FieldStep, h)) {
            return fields;
        }
    }
    if (!Store(in.Hmin, h)) {
        return fields;
    }
    while (h >= lowerBound && h <= upperBound) {
        if (fields.Ascending.size() == maxSteps) {
            return fields;
        }
        fields.Ascending.push_back(h);
        if (!Store(static_cast<long double>(h) + in.FieldStep, h)) {
            return fields;
        }
    }
    fields.Complete = true;
    return fields;
}
