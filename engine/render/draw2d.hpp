#pragma once
// Drawing for the UI pass: rectangles, images and text in window pixels (origin at the top left).
// The OpenGL renderer implements it; a headless run uses RecordingDraw2D, which keeps the calls so
// tests can see what would be drawn.
#include <cmath>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace kb {

class Texture;

struct Rect2D {
    float x = 0, y = 0, w = 0, h = 0;  // window pixels, origin top left
    bool contains(glm::vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
};

enum class TextAlign { Left, Center, Right };

// 2D moves of window pixels are 3 x 3 matrices acting on (x, y, 1).
// A turn by `radians` about `pivot`, counter-clockwise on the screen for a positive angle (as an
// object turned about +Z looks on a canvas whose y goes up).
inline glm::mat3 rotationAbout(glm::vec2 pivot, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    // Window y goes down, so counter-clockwise on the screen is clockwise in these numbers.
    const glm::mat2 turn(c, -s, s, c);
    return glm::mat3(glm::vec3(turn[0], 0), glm::vec3(turn[1], 0), glm::vec3(pivot - turn * pivot, 1));
}
inline glm::vec2 applyTransform(const glm::mat3& m, glm::vec2 p) {
    return glm::vec2(m * glm::vec3(p, 1));
}

class Draw2D {
public:
    virtual ~Draw2D() = default;
    // Moves everything drawn from now on (a turned widget and its children); identity by default.
    void setTransform(const glm::mat3& t) { transform_ = t; }
    const glm::mat3& transform() const { return transform_; }
    virtual glm::vec2 screenSize() const = 0;
    virtual void rect(const Rect2D& r, const glm::vec4& color) = 0;
    // A texture stretched over r, tinted; a null texture draws a plain rectangle.
    virtual void image(const Rect2D& r, const Texture* texture, const glm::vec4& tint) = 0;
    // One line of text of `sizePx` pixels, vertically centred in r.
    virtual void text(const Rect2D& r, const std::string& utf8, float sizePx, const glm::vec4& color,
                      TextAlign align) = 0;
    virtual glm::vec2 measureText(const std::string& utf8, float sizePx) const = 0;

protected:
    glm::mat3 transform_{1};
};

class RecordingDraw2D : public Draw2D {
public:
    struct Call {
        std::string kind;  // "rect", "image", "text"
        Rect2D rect;
        glm::vec4 color{1};
        std::string text;
        glm::mat3 transform{1};  // the transform it was drawn with
    };
    explicit RecordingDraw2D(glm::vec2 size = {1280, 720}) : size_(size) {}
    glm::vec2 screenSize() const override { return size_; }
    void rect(const Rect2D& r, const glm::vec4& c) override {
        calls.push_back({"rect", r, c, {}, transform_});
    }
    void image(const Rect2D& r, const Texture*, const glm::vec4& c) override {
        calls.push_back({"image", r, c, {}, transform_});
    }
    void text(const Rect2D& r, const std::string& t, float, const glm::vec4& c, TextAlign) override {
        calls.push_back({"text", r, c, t, transform_});
    }
    glm::vec2 measureText(const std::string& t, float sizePx) const override {
        return {static_cast<float>(t.size()) * sizePx * 0.55f, sizePx};
    }
    std::vector<Call> calls;

private:
    glm::vec2 size_;
};

}  // namespace kb
