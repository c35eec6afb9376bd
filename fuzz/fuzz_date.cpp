// The local clock's date text: --clock's ISO form and the culture's general form (the stored form of
// dates the game keeps). Whatever is read back must write out as the same text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/platform/clock.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kb::LocalClock::time_point t;
    if (kb::LocalClock::parseIso(text, t)) {
        kb::LocalClock::time_point again;
        // Local times a zone repeats may read either way; the text written must read back.
        if (!kb::parseGeneral(kb::formatGeneral(t), again) ||
            kb::formatGeneral(again) != kb::formatGeneral(t))
            __builtin_trap();
    }
    if (kb::parseGeneral(text, t)) {
        kb::LocalClock::time_point again;
        if (!kb::parseGeneral(kb::formatGeneral(t), again)) __builtin_trap();
    }
    // A pattern of the culture's own, then the text read in it.
    if (size > 1 && data[0] == '#') {
        const std::string_view rest = text.substr(1);
        const std::size_t bar = rest.find('|');
        if (bar != std::string_view::npos && kb::setDateTimePattern(rest.substr(0, bar))) {
            if (kb::parseGeneral(rest.substr(bar + 1), t)) {
                kb::LocalClock::time_point again;
                if (!kb::parseGeneral(kb::formatGeneral(t), again)) __builtin_trap();
            }
            kb::setDateTimePattern(kb::kInvariantDateTimePattern);
        }
    }
    return 0;
}
