#pragma once
// Where the UI's faces come from. On the desktop fontconfig finds them: DejaVu Sans first, any installed
// face when it is missing, and a face that has a character the others lack. A build without fontconfig
// (the browser's) looks in the fonts/ folder of the game's assets instead.
#include <filesystem>
#include <optional>
#include <string>

namespace kb::fonts {

struct FontFile {
    std::filesystem::path path;
    int index = 0;  // the face inside a collection (.ttc)
    bool operator==(const FontFile&) const = default;
};

// The face the UI is drawn in: the preferred family when it is installed, else the best face there is;
// nothing when no face can be found at all.
std::optional<FontFile> uiFont(const std::filesystem::path& assetsDir);
// A face that has `codePoint`, for text the UI face cannot draw; nothing when none has it.
std::optional<FontFile> fontCovering(char32_t codePoint, const std::filesystem::path& assetsDir);
// How the faces are looked up, for messages: "fontconfig" or "the assets' fonts/ folder".
std::string lookupName();

}  // namespace kb::fonts
