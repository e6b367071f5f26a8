// SPDX-License-Identifier: MIT
#pragma once

#include <cstring>
#include <stdexcept>
#include <string>

// The bytes of a coded result (resultcodec.h): values appended as their bit patterns, in
// this machine's byte order, and read back in the same order.
template <typename T>
void Put(std::string& bytes, const T& value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

class TReader {
public:
    explicit TReader(const std::string& bytes) : Bytes(bytes) {}

    template <typename T>
    T Get() {
        T value;
        std::memcpy(&value, Take(sizeof value), sizeof value);
        return value;
    }
    // The next `count` bytes; throws std::runtime_error when fewer are left.
    const char* Take(std::size_t count) {
        if (count > Bytes.size() - Position) {
            throw std::runtime_error("a stored result is cut short");
        }
        const char* start = Bytes.data() + Position;
        Position += count;
        return start;
    }
    bool AtEnd() const { return Position == Bytes.size(); }

private:
    const std::string& Bytes;
    std::size_t Position = 0;
};
