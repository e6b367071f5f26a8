// SPDX-License-Identifier: MIT
// The journal's reader and the result decoder on any bytes: they refuse what is no journal
// or no result with std::runtime_error, and never read, allocate or convert beyond what
// the bytes hold. A result they accept encodes to bytes that decode to the same again.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "journalformat.h"
#include "resultcodec.h"

namespace {

void DecodeAndEncodeAgain(const std::string& bytes) {
    try {
        const std::string encoded = EncodeResult(DecodeResult(bytes));
        if (EncodeResult(DecodeResult(encoded)) != encoded) {
            __builtin_trap();
        }
    } catch (const std::runtime_error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    HoldsJournal(bytes);
    try {
        const auto [contents, whole] = ParseJournal(bytes, "journal.bin");
        if (whole > bytes.size()) {
            __builtin_trap();
        }
        for (const auto& [unit, result] : contents.Units) {
            DecodeAndEncodeAgain(result);
        }
    } catch (const std::runtime_error&) {
    }
    DecodeAndEncodeAgain(bytes);
    return 0;
}
