// SPDX-License-Identifier: MIT
// The runner's command line from any words (separated by zero bytes): it is read as
// options, or ends with help, the version or one usage line, and never throws.
#include <cstdint>
#include <string>
#include <vector>

#include "commandline.h"
#include "scanvalues.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> words = {"exchange-bias-run"};
    for (std::size_t start = 0; start <= input.size() && words.size() < 64;) {
        const std::size_t end = std::min(input.find('\0', start), input.size());
        words.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    std::vector<const char*> arguments;
    for (const std::string& word : words) {
        arguments.push_back(word.c_str());
    }
    const auto parsed = ParseCommandLine(static_cast<int>(arguments.size()), arguments.data());
    if (const auto* exit = std::get_if<TCommandLineExit>(&parsed)) {
        if (exit->Status != 0 && exit->Status != 2) {
            __builtin_trap();
        }
        return 0;
    }
    try {
        ScanPointCount(std::get<TRunnerOptions>(parsed).Parameters);
    } catch (const TInputError&) {
    }
    return 0;
}
