#pragma once
// The UI's text, without GL: faces from the platform's font lookup (engine/platform/fonts.hpp), shaped
// by HarfBuzz (kerning, ligatures, marks) and rasterised by FreeType into one coverage atlas that grows
// with the glyphs used. A character the UI face lacks is drawn from a face that has it; with no face
// installed at all the built-in copy of DejaVu Sans draws. Sizes are the height of a line (ascent to
// descent) in pixels, as the UI's font sizes are.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kb {

class TextStack {
public:
    struct Glyph {
        float x = 0, y = 0, w = 0, h = 0;  // the quad, from the pen's start on the baseline
        int atlasX = 0, atlasY = 0;        // its pixels in the atlas (w x h of them)
    };
    struct Line {
        std::vector<Glyph> glyphs;  // only those with ink
        float width = 0;            // the pen's advance over the whole line
        float ascent = 0, descent = 0;
        int missing = 0;  // characters drawn as the missing-glyph box
    };

    explicit TextStack(const std::filesystem::path& assetsDir = "assets");
    ~TextStack();
    TextStack(const TextStack&) = delete;
    TextStack& operator=(const TextStack&) = delete;

    // The UI face's file, or "built-in" when none was found.
    std::string uiFontName() const;
    bool usingBuiltinFont() const;
    // Files of the faces loaded so far, the UI face first.
    std::vector<std::string> faceFiles() const;

    // Shapes and places one line, rasterising what the atlas does not hold yet.
    Line layout(const std::string& utf8, float sizePx);
    // The line's advance and height, without rasterising.
    float measure(const std::string& utf8, float sizePx);
    // Characters drawn as the missing-glyph box since the stack was made, over every layout.
    long long missingTotal() const { return missingTotal_; }

    // The atlas: one byte of coverage per pixel, rows of atlasWidth(). Rows from dirtyTop() to
    // dirtyBottom() (exclusive) changed since clearDirty(); a changed size means all of it did.
    const std::vector<std::uint8_t>& atlasPixels() const { return atlas_; }
    int atlasWidth() const { return kAtlasWidth; }
    int atlasHeight() const { return atlasHeight_; }
    int dirtyTop() const { return dirtyTop_; }
    int dirtyBottom() const { return dirtyBottom_; }
    void clearDirty() { dirtyTop_ = dirtyBottom_ = 0; }
    // Called before a full atlas is emptied, so what was placed with the old one can be drawn first.
    void onAtlasReset(std::function<void()> f) { onReset_ = std::move(f); }
    int atlasResets() const { return resets_; }

    static constexpr int kAtlasWidth = 1024, kMaxAtlasHeight = 4096;

private:
    struct Face;
    struct Shaped;
    struct Slot {
        int x = 0, y = 0, w = 0, h = 0;
        float left = 0, top = 0;  // bitmap offset from the pen
    };

    int faceFor(char32_t cp, int current);
    const Shaped& shape(const std::string& utf8, float sizePx);
    const Slot* slot(int face, unsigned glyph, int em64);
    bool place(int w, int h, int& x, int& y);
    void resetAtlas();
    void addFace(std::vector<unsigned char> data, int index, std::string name);

    std::filesystem::path assetsDir_;
    std::vector<std::unique_ptr<Face>> faces_;
    std::vector<std::string> triedFiles_;
    void* library_ = nullptr;  // FT_Library
    bool builtin_ = false;
    long long missingTotal_ = 0;

    std::vector<std::uint8_t> atlas_;
    int atlasHeight_ = 0, shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
    int dirtyTop_ = 0, dirtyBottom_ = 0, resets_ = 0;
    std::function<void()> onReset_;
    struct Cache;
    std::unique_ptr<Cache> cache_;
};

}  // namespace kb
