#include "engine/render/gl_draw2d.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "engine/platform/log.hpp"
#include "engine/render/gl_util.hpp"
#include "engine/render/material.hpp"

// Private copies of the stb code this file uses, so it shares no symbols with other users of stb.
#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace kb {

namespace {

constexpr int kFirstChar = 32;                // space
constexpr int kCharCount = 256 - kFirstChar;  // through the end of Latin-1
constexpr int kMinPx = 4, kMaxPx = 160;

const char* const kVertexShader = R"(layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec2 p = aPos / uScreen * 2.0 - 1.0;
    gl_Position = vec4(p.x, -p.y, 0.0, 1.0);
    vUv = aUv;
    vColor = aColor;
}
)";

// Text atlases hold coverage in the red channel; everything else is a colour texture.
const char* const kFragmentShader = R"(in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uText;
out vec4 outColor;
void main() {
    vec4 t = texture(uTex, vUv);
    outColor = uText == 1 ? vec4(vColor.rgb, vColor.a * t.r) : vColor * t;
}
)";

GLuint solid(const glm::vec4& c) {
    return gl::solidTexture(c, GL_LINEAR, GL_CLAMP_TO_EDGE);
}

// Next code point of UTF-8 text at i (advanced past it); U+FFFD for a malformed sequence.
std::uint32_t nextCodePoint(const std::string& s, std::size_t& i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i++);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    std::uint32_t cp = c & (0x3F >> extra);
    for (; extra > 0; --extra) {
        if (i >= s.size() || (b(i) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (b(i++) & 0x3F);
    }
    return cp;
}

int glyphIndex(std::uint32_t cp) {
    if (cp < static_cast<std::uint32_t>(kFirstChar) || cp >= 256) cp = '?';
    return static_cast<int>(cp) - kFirstChar;
}

int pixelSize(float sizePx) {
    return std::clamp(static_cast<int>(std::lround(sizePx)), kMinPx, kMaxPx);
}

}  // namespace

struct GlDraw2D::Font {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0;
    int advance[kCharCount] = {};
};

struct GlDraw2D::Atlas {
    GLuint texture = 0;
    int width = 0, height = 0;
    stbtt_packedchar chars[kCharCount] = {};
};

GlDraw2D::GlDraw2D(std::filesystem::path assetsDir, const std::filesystem::path& fontFile)
    : assetsDir_(std::move(assetsDir)) {
    std::ifstream in(fontFile, std::ios::binary);
    auto f = std::make_unique<Font>();
    f->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (f->data.empty() ||
        !stbtt_InitFont(&f->info, f->data.data(), stbtt_GetFontOffsetForIndex(f->data.data(), 0))) {
        Log::error("ui: " + fontFile.generic_string() + ": cannot read the font; text will not be drawn");
        return;
    }
    int lineGap = 0;
    stbtt_GetFontVMetrics(&f->info, &f->ascent, &f->descent, &lineGap);
    for (int i = 0; i < kCharCount; ++i) {
        int bearing = 0;
        stbtt_GetCodepointHMetrics(&f->info, kFirstChar + i, &f->advance[i], &bearing);
    }
    font_ = std::move(f);
}

GlDraw2D::~GlDraw2D() {
    if (!glReady_) return;
    for (auto& [px, a] : atlases_)
        if (a) glDeleteTextures(1, &a->texture);
    glDeleteTextures(1, &white_);
    glDeleteSamplers(1, &sampler_);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(program_);
}

bool GlDraw2D::fontLoaded() const {
    return font_ != nullptr;
}

void GlDraw2D::setupGl() {
    program_ = gl::linkProgram(kVertexShader, kFragmentShader, "ui");
    screenLoc_ = glGetUniformLocation(program_, "uScreen");
    textLoc_ = glGetUniformLocation(program_, "uText");
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "uTex"), 0);

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, r)));
    white_ = solid(glm::vec4(1));
    textures_ = gl::TextureCache::forCurrentContext();
    sampler_ = gl::makeSampler(GL_LINEAR, GL_CLAMP_TO_EDGE);
    glReady_ = true;
}

void GlDraw2D::begin(glm::ivec2 size) {
    size_ = size;
    transform_ = glm::mat3(1);
    if (!glReady_) setupGl();
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(screenLoc_, static_cast<float>(size.x), static_cast<float>(size.y));
    glBindVertexArray(vao_);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, sampler_);
    quads_ = draws_ = 0;
}

void GlDraw2D::end() {
    flush();
    glBindVertexArray(0);
    glBindSampler(0, 0);
    lastQuads_ = quads_;
    lastDraws_ = draws_;
}

void GlDraw2D::flush() {
    if (vertices_.empty()) return;
    glBindTexture(GL_TEXTURE_2D, batchTexture_);
    glUniform1i(textLoc_, batchText_ ? 1 : 0);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    ++draws_;
    vertices_.clear();
}

void GlDraw2D::quad(unsigned texture, bool text, const Rect2D& r, glm::vec4 uv, const glm::vec4& c) {
    if (!glReady_ || r.w <= 0 || r.h <= 0 || c.a <= 0) return;
    if (!vertices_.empty() && (texture != batchTexture_ || text != batchText_)) flush();
    batchTexture_ = texture;
    batchText_ = text;
    glm::vec2 p[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    if (transform_ != glm::mat3(1))
        for (glm::vec2& q : p) q = applyTransform(transform_, q);
    const Vertex v[4] = {{p[0].x, p[0].y, uv.x, uv.y, c.r, c.g, c.b, c.a},
                         {p[1].x, p[1].y, uv.z, uv.y, c.r, c.g, c.b, c.a},
                         {p[2].x, p[2].y, uv.z, uv.w, c.r, c.g, c.b, c.a},
                         {p[3].x, p[3].y, uv.x, uv.w, c.r, c.g, c.b, c.a}};
    for (int i : {0, 1, 2, 0, 2, 3}) vertices_.push_back(v[i]);
    ++quads_;
}

void GlDraw2D::rect(const Rect2D& r, const glm::vec4& color) {
    quad(white_, false, r, {0, 0, 1, 1}, color);
}

void GlDraw2D::image(const Rect2D& r, const Texture* texture, const glm::vec4& tint) {
    if (!glReady_) return;
    quad(textureFor(texture), false, r, {0, 0, 1, 1}, tint);
}

unsigned GlDraw2D::textureFor(const Texture* t) {
    return t ? textures_->get(*t, assetsDir_, "ui") : white_;
}

GlDraw2D::Atlas* GlDraw2D::atlas(int px) {
    auto it = atlases_.find(px);
    if (it != atlases_.end()) return it->second.get();
    auto a = std::make_unique<Atlas>();
    // Start from an estimate of the glyphs' area and grow until they fit.
    int side = 128;
    while (side * side < kCharCount * (px + 2) * (px + 2) && side < 4096) side *= 2;
    std::vector<unsigned char> pixels;
    for (; side <= 4096; side *= 2) {
        pixels.assign(static_cast<std::size_t>(side) * side, 0);
        stbtt_pack_context pc;
        if (!stbtt_PackBegin(&pc, pixels.data(), side, side, 0, 1, nullptr)) break;
        const int ok = stbtt_PackFontRange(&pc, font_->data.data(), 0, static_cast<float>(px), kFirstChar,
                                           kCharCount, a->chars);
        stbtt_PackEnd(&pc);
        if (ok) {
            a->width = a->height = side;
            break;
        }
    }
    if (a->width == 0) {
        Log::error("ui: cannot fit the font's glyphs at " + std::to_string(px) + " px");
        atlases_[px] = nullptr;
        return nullptr;
    }
    glGenTextures(1, &a->texture);
    glBindTexture(GL_TEXTURE_2D, a->texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, side, side, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    Atlas* out = a.get();
    atlases_[px] = std::move(a);
    return out;
}

glm::vec2 GlDraw2D::measureText(const std::string& utf8, float sizePx) const {
    const int px = pixelSize(sizePx);
    if (!font_) return {0, static_cast<float>(px)};
    const float scale = stbtt_ScaleForPixelHeight(&font_->info, static_cast<float>(px));
    float w = 0;
    for (std::size_t i = 0; i < utf8.size();)
        w += static_cast<float>(font_->advance[glyphIndex(nextCodePoint(utf8, i))]);
    return {w * scale, static_cast<float>(px)};
}

void GlDraw2D::text(const Rect2D& r, const std::string& utf8, float sizePx, const glm::vec4& color,
                    TextAlign align) {
    if (!glReady_ || !font_ || utf8.empty() || color.a <= 0) return;
    const int px = pixelSize(sizePx);
    Atlas* a = atlas(px);
    if (!a) return;
    const float scale = stbtt_ScaleForPixelHeight(&font_->info, static_cast<float>(px));
    const float width = measureText(utf8, sizePx).x;
    float x = r.x;
    if (align == TextAlign::Center) x = r.x + (r.w - width) / 2;
    if (align == TextAlign::Right) x = r.x + r.w - width;
    // The line (ascent to descent) is centred in r; glyphs sit on its baseline.
    const float lineHeight = static_cast<float>(font_->ascent - font_->descent) * scale;
    float y = std::round(r.y + (r.h - lineHeight) / 2 + static_cast<float>(font_->ascent) * scale);
    x = std::round(x);
    for (std::size_t i = 0; i < utf8.size();) {
        stbtt_aligned_quad q;
        stbtt_GetPackedQuad(a->chars, a->width, a->height, glyphIndex(nextCodePoint(utf8, i)), &x, &y, &q, 1);
        quad(a->texture, true, {q.x0, q.y0, q.x1 - q.x0, q.y1 - q.y0}, {q.s0, q.t0, q.s1, q.t1}, color);
    }
}

}  // namespace kb
