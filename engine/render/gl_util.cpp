#include "engine/render/gl_util.hpp"

#include <algorithm>
#include <string>

#include "engine/platform/log.hpp"

// The one copy of the image reader the renderer uses, private to this file.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#include <stb/stb_image.h>

namespace kb::gl {

namespace {

GLuint compile(GLenum kind, const char* src, std::string_view who) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048] = {};
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        Log::error(std::string(who) + ": shader does not compile: " + buf);
    }
    return s;
}

}  // namespace

GLuint linkProgram(const char* vertexSource, const char* fragmentSource, std::string_view who) {
    GLuint p = glCreateProgram();
    GLuint v = compile(GL_VERTEX_SHADER, vertexSource, who);
    GLuint f = compile(GL_FRAGMENT_SHADER, fragmentSource, who);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048] = {};
        glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
        Log::error(std::string(who) + ": shader does not link: " + buf);
    }
    return p;
}

GLuint uploadRgba(const std::uint8_t* pixels, int w, int h, GLint filter, GLint wrap) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return t;
}

GLuint solidTexture(const glm::vec4& c, GLint filter, GLint wrap) {
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
    const std::uint8_t px[4] = {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
    return uploadRgba(px, 1, 1, filter, wrap);
}

bool readImage(const std::filesystem::path& file, std::vector<std::uint8_t>& rgba, int& w, int& h,
               std::string& why) {
    int n = 0;
    stbi_uc* px = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    if (!px) {
        why = stbi_failure_reason();
        return false;
    }
    rgba.assign(px, px + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(px);
    return true;
}

}  // namespace kb::gl
