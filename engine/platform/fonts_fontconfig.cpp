// The desktop's font lookup, through fontconfig. Compiled when the build has KERBSIDE_FONTCONFIG.
#include <fontconfig/fontconfig.h>

#include <cstdlib>

#include "engine/platform/fonts.hpp"

namespace kb::fonts {

namespace {

constexpr const char* kPreferredFamily = "DejaVu Sans";

// fontconfig's configuration is loaded once and kept for the process, and freed as it ends (so the
// leak checker of the sanitizer builds sees nothing left).
bool ready() {
    static const bool ok = [] {
        const bool up = FcInit() == FcTrue;
        if (up) std::atexit(FcFini);
        return up;
    }();
    return ok;
}

std::optional<FontFile> fileOf(FcPattern* font) {
    FcChar8* file = nullptr;
    int index = 0;
    if (!font || FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    return FontFile{reinterpret_cast<const char*>(file), index};
}

// The best match for a pattern that fontconfig has been given defaults for; only a face that really
// exists (FcFontMatch always answers, even with no fonts installed, so the file is checked).
std::optional<FontFile> match(FcPattern* pattern) {
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(nullptr, pattern, &result);
    std::optional<FontFile> out = result == FcResultMatch ? fileOf(font) : std::nullopt;
    if (font) FcPatternDestroy(font);
    std::error_code ec;
    if (out && !std::filesystem::is_regular_file(out->path, ec)) out.reset();
    return out;
}

}  // namespace

std::optional<FontFile> uiFont(const std::filesystem::path&) {
    if (!ready()) return std::nullopt;
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(kPreferredFamily));
    FcPatternAddInteger(p, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    std::optional<FontFile> out = match(p);
    FcPatternDestroy(p);
    return out;
}

std::optional<FontFile> fontCovering(char32_t codePoint, const std::filesystem::path&) {
    if (!ready()) return std::nullopt;
    FcPattern* p = FcPatternCreate();
    FcCharSet* set = FcCharSetCreate();
    FcCharSetAddChar(set, static_cast<FcChar32>(codePoint));
    FcPatternAddCharSet(p, FC_CHARSET, set);
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(kPreferredFamily));
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    // The sorted list, best first, trimmed to faces that add coverage: the first that has the
    // character is the one to use (FcFontMatch alone may answer with a face that lacks it).
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(nullptr, p, FcTrue, nullptr, &result);
    std::optional<FontFile> out;
    for (int i = 0; sorted && i < sorted->nfont && !out; ++i) {
        FcCharSet* has = nullptr;
        if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch) continue;
        if (FcCharSetHasChar(has, static_cast<FcChar32>(codePoint))) out = fileOf(sorted->fonts[i]);
    }
    if (sorted) FcFontSetDestroy(sorted);
    FcCharSetDestroy(set);
    FcPatternDestroy(p);
    return out;
}

std::string lookupName() {
    return "fontconfig";
}

}  // namespace kb::fonts
