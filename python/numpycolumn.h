// SPDX-License-Identifier: MIT
#pragma once

#include <pybind11/numpy.h>

#include <vector>

// A one-dimensional NumPy array that takes the vector's memory over, without a copy.
template <typename T>
pybind11::array_t<T> Column(std::vector<T>&& values) {
    auto* owned = new std::vector<T>(std::move(values));
    pybind11::capsule free(owned, [](void* p) { delete static_cast<std::vector<T>*>(p); });
    return pybind11::array_t<T>(static_cast<pybind11::ssize_t>(owned->size()), owned->data(), free);
}
