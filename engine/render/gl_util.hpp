#pragma once
// Small OpenGL helpers the 3D renderer and the UI pass share: shader programs, RGBA textures and
// the one cache of the GL textures made from Texture assets.
//
// The OpenGL API both builds draw with is OpenGL ES 3.0 and its shading language: the desktop reaches it
// through libepoxy in a 3.3 core context (whose drivers take ES 3.00 shaders), the web build through
// WebGL2's GLES3 headers.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kb {
class Texture;
}

namespace kb::gl {

// Starts every shader: its language version and default precisions (which ES fragment shaders need).
inline constexpr const char* kShaderPrefix =
    "#version 300 es\nprecision highp float;\nprecision highp int;\n";

// Lets a vertex shader set gl_PointSize: a switch on the desktop, always so on WebGL2 (which has no
// such switch).
inline void enableProgramPointSize() {
#ifdef GL_PROGRAM_POINT_SIZE
    glEnable(GL_PROGRAM_POINT_SIZE);
#endif
}

// Compiles and links a program; a shader that does not compile or link is logged with `who`
// ("render", "ui") and the driver's message.
GLuint linkProgram(const char* vertexSource, const char* fragmentSource, std::string_view who);

// An RGBA8 texture of w x h pixels. Clamped textures suit the UI; the 3D pass repeats them so a
// material's texture offset scrolls.
GLuint uploadRgba(const std::uint8_t* pixels, int w, int h, GLint filter, GLint wrap);
GLuint solidTexture(const glm::vec4& colour, GLint filter, GLint wrap);

// Reads a PNG, JPEG, BMP or TGA file as RGBA8 pixels; false with the reason when it cannot.
bool readImage(const std::filesystem::path& file, std::vector<std::uint8_t>& rgba, int& w, int& h,
               std::string& why);

// One GL texture per Texture asset for a GL context, shared by the 3D renderer and the UI pass so an
// image both use is read and uploaded once. A texture whose file or colour changed is uploaded
// again; an image that cannot be read is logged once and shows magenta. Images get mipmaps; each
// user picks wrapping and filtering with a sampler object (the 3D pass repeats, the UI clamps).
// The textures go with the cache, when the last of its users lets go of it: like its users, that
// must happen while the context is current.
class TextureCache {
public:
    // The current context's cache, made on first use.
    static std::shared_ptr<TextureCache> forCurrentContext();

    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture for t; its file is read from under assetsDir. `who` ("render", "ui") starts the
    // log line of an image that cannot be read.
    GLuint get(const Texture& t, const std::filesystem::path& assetsDir, std::string_view who);
    // Textures held.
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        GLuint id = 0;
        std::filesystem::path file;  // empty for a solid colour
        glm::vec4 color{1};
        int width = 0, height = 0;
    };
    std::unordered_map<const Texture*, Entry> entries_;
};

// A sampler object (magnified linearly) for the way a user draws the cache's textures: the 3D pass
// repeats them with mipmaps, so a material's offset scrolls; the UI clamps them, so an image's
// edges do not bleed. The caller deletes it.
GLuint makeSampler(GLint minFilter, GLint wrap);

}  // namespace kb::gl
