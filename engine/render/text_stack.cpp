/*
 * Turns a UTF-8 string and a pixel height into positioned quads that point into a shared glyph
 * atlas. layout() takes glyph ids and pen positions from shape(), which splits the text into runs
 * of one face through faceFor(), then gets each glyph's bitmap from slot(), for which place()
 * finds room. Shaped lines and rasterised glyphs are cached apart, so measure() can reuse the
 * shaping without touching the atlas. A full atlas is emptied in the middle of a layout; layout()
 * notices through resets_ and starts over.
 */
#include "engine/render/text_stack.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <tuple>
#include <unordered_map>

#include "engine/platform/fonts.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/builtin_font.hpp"

namespace kb {

namespace {

constexpr float kMinPx = 4, kMaxPx = 160;
constexpr std::size_t kMaxCachedLines = 4096;
constexpr int kPad = 1;  // empty pixels around each glyph, so filtering never reads a neighbour

// Next code point of UTF-8 text at i (advanced past it); U+FFFD for a malformed sequence.
char32_t nextCodePoint(const std::string& s, std::size_t& i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i++);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // The mask keeps the payload bits of the lead byte. For C3 A9, extra is 1, C3 & 1F gives 3,
    // and (3 << 6) | 29 gives U+00E9.
    char32_t cp = c & (0x3F >> extra);
    for (; extra > 0; --extra) {
        // The offending byte is not consumed, so the next call reads it as the start of a new
        // character.
        if (i >= s.size() || (b(i) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (b(i++) & 0x3F);
    }
    return cp;
}

// Characters that need no glyph of their own: a face that lacks them is not a reason to switch.
bool invisible(char32_t cp) {
    return cp < 0x20 || cp == 0x200B || cp == 0x200C || cp == 0x200D || cp == 0xFE0F;
}

}  // namespace

// One loaded font, opened by both FreeType and HarfBuzz over the same bytes. Both read data in
// place, so it must stay unchanged while the handles live; as a member it is freed only after the
// destructor body has released them.
struct TextStack::Face {
    std::vector<unsigned char> data;
    FT_Face ft = nullptr;
    hb_blob_t* blob = nullptr;
    hb_face_t* hbFace = nullptr;
    hb_font_t* font = nullptr;
    std::string name;
    float ascent = 0, descent = 0;  // in em (descent negative)
    ~Face() {
        if (font) hb_font_destroy(font);
        if (hbFace) hb_face_destroy(hbFace);
        if (blob) hb_blob_destroy(blob);
        if (ft) FT_Done_Face(ft);
    }
    bool has(char32_t cp) const {
        hb_codepoint_t g = 0;
        return hb_font_get_nominal_glyph(font, cp, &g) && g != 0;
    }
};

struct TextStack::Shaped {
    struct G {
        int face = 0;
        unsigned glyph = 0;
        // In pixels, unlike the 1/64 units HarfBuzz reports.
        float x = 0, y = 0;  // pen position of the glyph, y up
    };
    std::vector<G> glyphs;
    float width = 0;
    int em64 = 0;  // the em size in 1/64 pixel the line was shaped at
    int missing = 0;
};

struct TextStack::Cache {
    // The size is all digits, so the first tab ends it and a tab inside the text cannot make two
    // keys collide.
    std::unordered_map<std::string, Shaped> lines;  // key: size in 1/64 px, a tab, the text
    std::map<std::tuple<int, unsigned, int>, Slot> slots;
};

TextStack::TextStack(const std::filesystem::path& assetsDir)
    : assetsDir_(assetsDir), cache_(std::make_unique<Cache>()) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        Log::error("ui: FreeType did not start; text will not be drawn");
        // Leaves faces_ empty, the state in which measure() and layout() return before shaping
        // anything.
        return;
    }
    library_ = lib;
    if (const auto file = fonts::uiFont(assetsDir)) {
        std::ifstream in(file->path, std::ios::binary);
        std::vector<unsigned char> data(std::istreambuf_iterator<char>(in), {});
        triedFiles_.push_back(file->path.string());
        addFace(std::move(data), file->index, file->path.string());
        if (faces_.empty())
            Log::error("ui: " + file->path.string() + ": cannot read the font " + fonts::lookupName() +
                       " named");
    } else {
        Log::error("ui: no font found through " + fonts::lookupName() +
                   " (wanted DejaVu Sans, or any face); install fonts-dejavu-core");
    }
    // Reached both when the lookup found nothing and when its file could not be opened as a font,
    // since addFace() reports failure only by leaving faces_ as it was.
    if (faces_.empty()) {
        const BuiltinFont b = builtinFont();
        if (b.size) {
            addFace(std::vector<unsigned char>(b.data, b.data + b.size), 0, "built-in");
            builtin_ = !faces_.empty();
            if (builtin_) Log::error("ui: drawing text with the built-in DejaVu Sans");
        }
        if (faces_.empty()) Log::error("ui: this build has no built-in font; text will not be drawn");
    }
    atlasHeight_ = 256;
    atlas_.assign(static_cast<std::size_t>(kAtlasWidth) * atlasHeight_, 0);
}

TextStack::~TextStack() {
    // Faces go first: FT_Done_FreeType also destroys the faces still open in the library, and
    // ~Face would then release them a second time.
    faces_.clear();
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

void TextStack::addFace(std::vector<unsigned char> data, int index, std::string name) {
    if (data.empty()) return;
    auto f = std::make_unique<Face>();
    // Moved in before the handles are made, because FreeType and the blob keep pointers into this
    // very buffer.
    f->data = std::move(data);
    f->name = std::move(name);
    if (FT_New_Memory_Face(static_cast<FT_Library>(library_), f->data.data(),
                           static_cast<FT_Long>(f->data.size()), index, &f->ft) != 0 ||
        !FT_IS_SCALABLE(f->ft)) {
        return;
    }
    f->blob =
        hb_blob_create(reinterpret_cast<const char*>(f->data.data()), static_cast<unsigned>(f->data.size()),
                       HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    f->hbFace = hb_face_create(f->blob, static_cast<unsigned>(index));
    f->font = hb_font_create(f->hbFace);
    hb_font_extents_t ext{};
    // With the scale equal to the units per em, the extents come back in font units, and dividing
    // by upem gives em: 800 of 1000 units becomes 0.8. shape() sets the scale anew before it uses
    // the font.
    hb_font_set_scale(f->font, static_cast<int>(f->ft->units_per_EM), static_cast<int>(f->ft->units_per_EM));
    hb_font_get_h_extents(f->font, &ext);
    const float upem = static_cast<float>(f->ft->units_per_EM);
    f->ascent = static_cast<float>(ext.ascender) / upem;
    f->descent = static_cast<float>(ext.descender) / upem;
    // shape() and layout() divide by ascent minus descent, so a face with no usable height gets a
    // total of 1 em instead.
    if (f->ascent - f->descent <= 0.1f) f->ascent = 0.8f, f->descent = -0.2f;
    // Faces are only appended, because cached lines and slots refer to them by index.
    faces_.push_back(std::move(f));
}

std::string TextStack::uiFontName() const {
    return faces_.empty() ? std::string() : faces_.front()->name;
}
bool TextStack::usingBuiltinFont() const {
    return builtin_;
}
std::vector<std::string> TextStack::faceFiles() const {
    std::vector<std::string> out;
    for (const auto& f : faces_) out.push_back(f->name);
    return out;
}

// The face a character is drawn from: the one drawing the text around it when that face has it,
// else the first loaded face that has it, else one the font lookup finds (loaded once); the UI face
// (and its missing-glyph box) when none has it.
int TextStack::faceFor(char32_t cp, int current) {
    if (invisible(cp) || faces_[static_cast<std::size_t>(current)]->has(cp)) return current;
    for (std::size_t i = 0; i < faces_.size(); ++i)
        if (faces_[i]->has(cp)) return static_cast<int>(i);
    if (const auto file = fonts::fontCovering(cp, assetsDir_)) {
        const std::string name = file->path.string() + "#" + std::to_string(file->index);
        // Noted before loading, so a file that fails to open or lacks the character after all is
        // not read again for the next such character.
        if (std::find(triedFiles_.begin(), triedFiles_.end(), name) == triedFiles_.end()) {
            triedFiles_.push_back(name);
            std::ifstream in(file->path, std::ios::binary);
            addFace(std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {}), file->index,
                    file->path.string());
            // If addFace() added nothing, back() is a face the loop above already found lacking,
            // and the UI face is returned.
            if (faces_.back()->has(cp)) return static_cast<int>(faces_.size() - 1);
        }
    }
    return 0;
}

const TextStack::Shaped& TextStack::shape(const std::string& utf8, float sizePx) {
    const float px = std::clamp(sizePx, kMinPx, kMaxPx);
    // Needs at least one face; measure() and layout() check that first. The returned reference
    // points into the line cache and holds until a later call clears it.
    const Face& ui = *faces_.front();
    // The line is px high; the em follows from the UI face's ascent and descent.
    const int em64 = static_cast<int>(std::lround(px / (ui.ascent - ui.descent) * 64));
    std::string key = std::to_string(em64) + '\t' + utf8;
    if (auto it = cache_->lines.find(key); it != cache_->lines.end()) return it->second;
    if (cache_->lines.size() >= kMaxCachedLines) cache_->lines.clear();

    Shaped out;
    out.em64 = em64;
    // Runs of one face each, then each run shaped with the whole text as its context.
    struct Run {
        std::size_t begin, end;
        int face;
    };
    std::vector<Run> runs;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t at = i;
        const char32_t cp = nextCodePoint(utf8, i);
        // Passing the previous run's face keeps joiners and variation selectors in the run of the
        // character before them, so they can take part in its shaping.
        const int face = faceFor(cp, runs.empty() ? 0 : runs.back().face);
        if (!runs.empty() && runs.back().face == face)
            runs.back().end = i;
        else
            runs.push_back({at, i, face});
    }
    hb_buffer_t* buf = hb_buffer_create();
    float pen = 0;
    for (const Run& run : runs) {
        Face& f = *faces_[static_cast<std::size_t>(run.face)];
        // The font object is shared by all sizes, so its scale is set for each run. In 1/64 pixel
        // per em, an advance of 704 means 11 pixels.
        hb_font_set_scale(f.font, em64, em64);
        hb_buffer_clear_contents(buf);
        // The full text is passed with the run as a window in it, so cluster values are byte
        // offsets into utf8, which the loop below decodes from.
        hb_buffer_add_utf8(buf, utf8.data(), static_cast<int>(utf8.size()), static_cast<unsigned>(run.begin),
                           static_cast<int>(run.end - run.begin));
        hb_buffer_guess_segment_properties(buf);
        hb_shape(f.font, buf, nullptr, 0);
        unsigned n = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
        for (unsigned k = 0; k < n; ++k) {
            std::size_t c = info[k].cluster;
            const char32_t cp = nextCodePoint(utf8, c);
            // After shaping, codepoint holds a glyph index, and 0 is the missing-glyph box.
            if (info[k].codepoint == 0 && !invisible(cp)) ++out.missing;
            out.glyphs.push_back({run.face, info[k].codepoint, pen + static_cast<float>(pos[k].x_offset) / 64,
                                  static_cast<float>(pos[k].y_offset) / 64});
            pen += static_cast<float>(pos[k].x_advance) / 64;
        }
    }
    hb_buffer_destroy(buf);
    out.width = pen;
    return cache_->lines.emplace(std::move(key), std::move(out)).first->second;
}

float TextStack::measure(const std::string& utf8, float sizePx) {
    if (faces_.empty() || utf8.empty()) return 0;
    return shape(utf8, sizePx).width;
}

TextStack::Line TextStack::layout(const std::string& utf8, float sizePx) {
    Line line;
    const float px = std::clamp(sizePx, kMinPx, kMaxPx);
    if (faces_.empty()) return line;
    const Face& ui = *faces_.front();
    // The ascent's share of the line: px 20 with 0.93 and -0.24 gives an ascent of 15.9 and a
    // descent of -4.1. An empty string still gets these.
    line.ascent = px * ui.ascent / (ui.ascent - ui.descent);
    line.descent = line.ascent - px;
    if (utf8.empty()) return line;
    const Shaped& s = shape(utf8, sizePx);
    const int resetsBefore = resets_;
    for (const Shaped::G& g : s.glyphs) {
        const Slot* sl = slot(g.face, g.glyph, s.em64);
        // Quads gathered so far point at pixels that are gone. missingTotal_ is added to after the
        // loop, so an abandoned pass is not counted.
        if (resets_ != resetsBefore) return layout(utf8, sizePx);  // the atlas was emptied: start again
        if (!sl || sl->w == 0) continue;
        // Pen positions have y up and quads y down, hence the signs: a bitmap whose top is 12
        // above the baseline starts at y -12. Rounding x puts the bitmap on whole pixels.
        line.glyphs.push_back({std::round(g.x) + sl->left, -g.y - sl->top, static_cast<float>(sl->w),
                               static_cast<float>(sl->h), sl->x, sl->y});
    }
    line.width = s.width;
    line.missing = s.missing;
    missingTotal_ += s.missing;
    return line;
}

const TextStack::Slot* TextStack::slot(int face, unsigned glyph, int em64) {
    // The size is part of the key, as a glyph is rasterised separately for each em size. A glyph
    // that fails to load is stored as an empty slot and not retried until the atlas is reset.
    const auto key = std::make_tuple(face, glyph, em64);
    if (auto it = cache_->slots.find(key); it != cache_->slots.end()) return &it->second;
    FT_Face ft = faces_[static_cast<std::size_t>(face)]->ft;
    Slot s;
    // At 72 dpi a point is a pixel, so em64 means the same size here as in shape().
    if (FT_Set_Char_Size(ft, 0, em64, 72, 72) == 0 &&
        FT_Load_Glyph(ft, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
        const FT_Bitmap& bm = ft->glyph->bitmap;
        s.w = static_cast<int>(bm.width);
        s.h = static_cast<int>(bm.rows);
        s.left = static_cast<float>(ft->glyph->bitmap_left);
        s.top = static_cast<float>(ft->glyph->bitmap_top);
        if (s.w > 0 && s.h > 0) {
            // Taken before place() moves the shelf. It tells a glyph too big for even an empty
            // atlas, which is stored as blank, from a full atlas, where emptying helps.
            const bool empty = shelfX_ == 0 && shelfY_ == 0;
            if (!place(s.w, s.h, s.x, s.y)) {
                if (empty) return &cache_->slots.emplace(key, Slot{}).first->second;  // can never fit
                if (onReset_) onReset_();
                resetAtlas();
                return nullptr;
            }
            // Row by row, since pitch, the step between source rows, can exceed the width.
            for (int r = 0; r < s.h; ++r)
                std::copy_n(bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch, s.w,
                            atlas_.begin() + static_cast<std::ptrdiff_t>(s.y + r) * kAtlasWidth + s.x);
            // A bottom of 0 means nothing is dirty, so the old top must not count. After
            // clearDirty(), a glyph at y 41 with height 12 marks rows 41 to 53.
            dirtyTop_ = dirtyBottom_ == 0 ? s.y : std::min(dirtyTop_, s.y);
            dirtyBottom_ = std::max(dirtyBottom_, s.y + s.h);
        } else {
            s.w = s.h = 0;
        }
    }
    return &cache_->slots.emplace(key, s).first->second;
}

// Shelves of glyphs, left to right, the atlas doubling in height when they reach its bottom.
bool TextStack::place(int w, int h, int& x, int& y) {
    if (w + 2 * kPad > kAtlasWidth || h + 2 * kPad > kMaxAtlasHeight) return false;
    if (shelfX_ + w + 2 * kPad > kAtlasWidth) {
        // The next shelf starts below the tallest cell of this one.
        shelfY_ += shelfH_;
        shelfX_ = shelfH_ = 0;
    }
    while (shelfY_ + h + 2 * kPad > atlasHeight_) {
        if (atlasHeight_ >= kMaxAtlasHeight) return false;
        atlasHeight_ *= 2;
        // The width is fixed, so growing only adds rows at the end and slots already given out
        // keep their positions.
        atlas_.resize(static_cast<std::size_t>(kAtlasWidth) * atlasHeight_, 0);
        dirtyTop_ = 0;
        dirtyBottom_ = atlasHeight_;
    }
    // A 10 by 12 glyph takes a 12 by 14 cell: the first sits at (1, 1), and its neighbour starts
    // at x 13.
    x = shelfX_ + kPad;
    y = shelfY_ + kPad;
    shelfX_ += w + 2 * kPad;
    shelfH_ = std::max(shelfH_, h + 2 * kPad);
    return true;
}

void TextStack::resetAtlas() {
    ++resets_;
    // Shaped lines stay cached, as they hold glyph ids and no atlas positions. The height reached
    // is kept too.
    cache_->slots.clear();
    std::fill(atlas_.begin(), atlas_.end(), 0);
    shelfX_ = shelfY_ = shelfH_ = 0;
    dirtyTop_ = 0;
    dirtyBottom_ = atlasHeight_;
}

}  // namespace kb
