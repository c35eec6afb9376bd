#pragma once
// The face the UI draws with when the font lookup finds none: DejaVu Sans, built into the program
// from Debian's fonts-dejavu-core. Empty in a build that has no copy of it.
#include <cstddef>

namespace kb {

struct BuiltinFont {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};
BuiltinFont builtinFont();

}  // namespace kb
