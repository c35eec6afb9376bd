// The font lookup of a build without fontconfig (the browser's): the faces shipped in the assets'
// fonts/ folder, in name order. Compiled when the build has no KERBSIDE_FONTCONFIG.
#include <algorithm>
#include <vector>

#include "engine/platform/fonts.hpp"

namespace kb::fonts {

namespace {

std::vector<std::filesystem::path> shipped(const std::filesystem::path& assetsDir) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(assetsDir / "fonts", ec)) {
        const std::string ext = e.path().extension().string();
        if (e.is_regular_file(ec) && (ext == ".ttf" || ext == ".otf" || ext == ".ttc"))
            out.push_back(e.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

std::optional<FontFile> uiFont(const std::filesystem::path& assetsDir) {
    const auto files = shipped(assetsDir);
    if (files.empty()) return std::nullopt;
    return FontFile{files.front(), 0};
}

// The shipped face is all there is: a character it lacks draws as its missing-glyph box.
std::optional<FontFile> fontCovering(char32_t, const std::filesystem::path&) {
    return std::nullopt;
}

std::string lookupName() {
    return "the assets' fonts/ folder";
}

}  // namespace kb::fonts
