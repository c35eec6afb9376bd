/*
 * Collects UI quads in one vertex list and draws them with a single call for as long as the
 * texture and the kind (text or colour) stay the same. rect, image and text all end in quad, which
 * flushes when either changes; end flushes the rest. Only neighbouring quads share a call, so the
 * order of drawing is kept. The atlas is uploaded just before a text batch is drawn, with the
 * glyphs added while it was collected. begin must come first: its first call makes the GL objects,
 * and drawing before that does nothing.
 */
#include "engine/render/gl_draw2d.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/platform/log.hpp"
#include "engine/render/gl_util.hpp"
#include "engine/render/material.hpp"

namespace kb {

namespace {

// Maps window pixels to clip space and flips y: on a 1280 x 720 screen (320, 180) gives p = (-0.5,
// -0.5) and lands at (-0.5, 0.5), up and left of the centre.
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

// The text atlas holds coverage in the red channel, addressed in its pixels (so it can grow under a
// batch); everything else is a colour texture.
const char* const kFragmentShader = R"(in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uText;
uniform vec2 uAtlas;
out vec4 outColor;
void main() {
    vec4 t = texture(uTex, uText == 1 ? vUv / uAtlas : vUv);
    outColor = uText == 1 ? vec4(vColor.rgb, vColor.a * t.r) : vColor * t;
}
)";

GLuint solid(const glm::vec4& c) {
    return gl::solidTexture(c, GL_LINEAR, GL_CLAMP_TO_EDGE);
}

}  // namespace

GlDraw2D::GlDraw2D(std::filesystem::path assetsDir)
    : assetsDir_(std::move(assetsDir)), text_(std::make_unique<TextStack>(assetsDir_)) {
    // Lines placed before the atlas is emptied are drawn from the old one first.
    text_->onAtlasReset([this] { flush(); });
}

GlDraw2D::~GlDraw2D() {
    // Without a begin there is nothing to delete and no context is needed. Otherwise it must be
    // current to the end: textures_ is released after this body, and its last holder deletes the
    // cached textures.
    if (!glReady_) return;
    if (atlas_) glDeleteTextures(1, &atlas_);
    glDeleteTextures(1, &white_);
    glDeleteSamplers(1, &sampler_);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(program_);
}

bool GlDraw2D::fontLoaded() const {
    return !text_->faceFiles().empty();
}

void GlDraw2D::setupGl() {
    program_ = gl::linkProgram(kVertexShader, kFragmentShader, "ui");
    screenLoc_ = glGetUniformLocation(program_, "uScreen");
    textLoc_ = glGetUniformLocation(program_, "uText");
    atlasLoc_ = glGetUniformLocation(program_, "uAtlas");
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
    // Alpha has its own factors so that an opaque target stays opaque: 0.5 drawn over 1 gives 0.5
    // + 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(screenLoc_, static_cast<float>(size.x), static_cast<float>(size.y));
    glBindVertexArray(vao_);
    glActiveTexture(GL_TEXTURE0);
    // A bound sampler overrides the texture's own settings, so cached images, made to repeat and
    // use mipmaps, are clamped here. end unbinds it, or it would affect later drawing on unit 0.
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
    // Comes before the uniforms, since an upload can change atlasHeight_.
    if (batchText_) uploadAtlas();
    // Bound only now, because loading an image or the atlas since the batch began may have left
    // another texture bound.
    glBindTexture(GL_TEXTURE_2D, batchTexture_);
    glUniform1i(textLoc_, batchText_ ? 1 : 0);
    // Row 128 is 0.25 of a 512-row atlas and 0.125 of one grown to 1024, so quads queued before
    // the growth still find their glyphs.
    glUniform2f(atlasLoc_, static_cast<float>(text_->atlasWidth()), static_cast<float>(atlasHeight_));
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    ++draws_;
    vertices_.clear();
}

void GlDraw2D::quad(unsigned texture, bool text, const Rect2D& r, glm::vec4 uv, const glm::vec4& c) {
    // Returns before the batch check, so an invisible quad neither splits a batch nor counts.
    if (!glReady_ || r.w <= 0 || r.h <= 0 || c.a <= 0) return;
    if (!vertices_.empty() && (texture != batchTexture_ || text != batchText_)) flush();
    batchTexture_ = texture;
    batchText_ = text;
    glm::vec2 p[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    // Corners are moved as they are queued, so one batch can mix transforms and setTransform needs
    // no flush.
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

// Sends the atlas rows the stack changed; the whole texture when it grew.
void GlDraw2D::uploadAtlas() {
    const TextStack& t = *text_;
    if (!atlas_) {
        glGenTextures(1, &atlas_);
        glBindTexture(GL_TEXTURE_2D, atlas_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // The dirty rows end before dirtyBottom: 40 to 56 sends 16 rows, starting at byte 40 * width.
    // Bottom at or above top means none.
    if (atlasHeight_ == t.atlasHeight() && t.dirtyBottom() <= t.dirtyTop()) return;
    glBindTexture(GL_TEXTURE_2D, atlas_);
    // Rows are packed at one byte per pixel; the default alignment of 4 would misread widths that
    // are no multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (atlasHeight_ != t.atlasHeight()) {
        atlasHeight_ = t.atlasHeight();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, t.atlasWidth(), atlasHeight_, 0, GL_RED, GL_UNSIGNED_BYTE,
                     t.atlasPixels().data());
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, t.dirtyTop(), t.atlasWidth(), t.dirtyBottom() - t.dirtyTop(),
                        GL_RED, GL_UNSIGNED_BYTE,
                        t.atlasPixels().data() + static_cast<std::size_t>(t.dirtyTop()) * t.atlasWidth());
    }
    text_->clearDirty();
}

glm::vec2 GlDraw2D::measureText(const std::string& utf8, float sizePx) const {
    return {text_->measure(utf8, sizePx), std::clamp(sizePx, 4.0f, 160.0f)};
}

void GlDraw2D::text(const Rect2D& r, const std::string& utf8, float sizePx, const glm::vec4& color,
                    TextAlign align) {
    if (!glReady_ || utf8.empty() || color.a <= 0) return;
    if (!atlas_) uploadAtlas();  // a texture name for the batch
    // This may empty the atlas and so flush. No glyph of this line is queued yet, so only earlier
    // lines are drawn from the old pixels.
    const TextStack::Line line = text_->layout(utf8, sizePx);
    float x = r.x;
    if (align == TextAlign::Center) x = r.x + (r.w - line.width) / 2;
    if (align == TextAlign::Right) x = r.x + r.w - line.width;
    // The line (ascent to descent) is centred in r; glyphs sit on its baseline.
    const float lineHeight = line.ascent - line.descent;
    // With r.y 10, r.h 30, ascent 15 and descent -5 the baseline is 10 + 5 + 15 = 30.
    const float y = std::round(r.y + (r.h - lineHeight) / 2 + line.ascent);
    x = std::round(x);
    for (const TextStack::Glyph& g : line.glyphs) {
        const auto u = static_cast<float>(g.atlasX), v = static_cast<float>(g.atlasY);
        quad(atlas_, true, {x + g.x, y + g.y, g.w, g.h}, {u, v, u + g.w, v + g.h}, color);
    }
}

}  // namespace kb
