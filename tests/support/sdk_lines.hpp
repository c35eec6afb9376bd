#pragma once
// The SDK stand-ins write one information line for each of their calls and events. A test that reads
// which ad requests a screen made looks past those lines.
#include <string_view>

namespace kb::test {

inline bool sdkLogLine(std::string_view text) {
    for (std::string_view prefix : {"adnet: ", "consent: ", "analytics: "})
        if (text.starts_with(prefix)) return true;
    return false;
}

}  // namespace kb::test
