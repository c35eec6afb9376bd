// The command line: arguments separated by NUL bytes, read as kerbside reads its argv, with the SDK
// options' key lists. A line is refused with a message or gives options within their bounds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/options.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size && args.size() < 64; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    std::string error;
    const auto o = kb::app::parseOptions(args, error);
    if (!o) {
        if (error.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    if (!error.empty()) __builtin_trap();
    if (o->frameStep < kb::app::kMinFrameStep || o->frameStep > 1) __builtin_trap();
    if (o->screenshotAfter < 1 || !(o->autoplayLimit > 0)) __builtin_trap();
    if (o->adnet.latency < 0 || o->adnet.latency > 600) __builtin_trap();
    return 0;
}
