#pragma once
// The UI pass on OpenGL 3.3 core: rectangles, images and text as batched quads with one small shader.
// Text comes from the text stack (engine/render/text_stack.hpp): shaped lines whose glyphs sit in one
// atlas texture that grows as glyphs are used. It needs a current GL context from begin() to end() and
// when it is destroyed; measuring text needs none.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/draw2d.hpp"
#include "engine/render/text_stack.hpp"

namespace kb {

namespace gl {
class TextureCache;
}

class GlDraw2D : public Draw2D {
public:
    // Texture files (and, in a build without fontconfig, the fonts/ folder) are relative to assetsDir.
    explicit GlDraw2D(std::filesystem::path assetsDir = "assets");
    ~GlDraw2D() override;
    GlDraw2D(const GlDraw2D&) = delete;
    GlDraw2D& operator=(const GlDraw2D&) = delete;

    bool fontLoaded() const;
    TextStack& textStack() { return *text_; }

    // Brackets one frame's UI drawing into the current framebuffer of `size` pixels. Leaves blending
    // on and depth test, culling and scissor off.
    void begin(glm::ivec2 size);
    void end();

    glm::vec2 screenSize() const override { return glm::vec2(size_); }
    void rect(const Rect2D& r, const glm::vec4& color) override;
    void image(const Rect2D& r, const Texture* texture, const glm::vec4& tint) override;
    void text(const Rect2D& r, const std::string& utf8, float sizePx, const glm::vec4& color,
              TextAlign align) override;
    glm::vec2 measureText(const std::string& utf8, float sizePx) const override;

    // Quads drawn in the last frame and the draw calls they took (the benchmark watches these).
    int quads() const { return lastQuads_; }
    int drawCalls() const { return lastDraws_; }

private:
    struct Vertex {
        float x, y, u, v, r, g, b, a;
    };

    void setupGl();
    unsigned textureFor(const Texture* t);
    void uploadAtlas();
    void quad(unsigned texture, bool text, const Rect2D& r, glm::vec4 uv, const glm::vec4& color);
    void flush();

    std::filesystem::path assetsDir_;
    std::unique_ptr<TextStack> text_;
    glm::ivec2 size_{0};
    bool glReady_ = false;
    unsigned program_ = 0, vao_ = 0, vbo_ = 0, white_ = 0, sampler_ = 0;
    int screenLoc_ = -1, textLoc_ = -1, atlasLoc_ = -1;
    unsigned atlas_ = 0;
    int atlasHeight_ = 0;                         // of the texture, which may lag the stack's
    std::shared_ptr<gl::TextureCache> textures_;  // shared with the 3D renderer

    std::vector<Vertex> vertices_;
    unsigned batchTexture_ = 0;
    bool batchText_ = false;
    int quads_ = 0, draws_ = 0, lastQuads_ = 0, lastDraws_ = 0;
};

}  // namespace kb
