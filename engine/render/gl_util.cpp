/*
 * Builds GL programs, samplers and textures, the last from pixels, a plain colour or an image
 * file. TextureCache::get brings these together: it looks an asset up by its address and, on a
 * miss, uploads its file or makes a one-pixel texture of its colour. Failures there and in shaders
 * are logged, not returned; an image that cannot be read becomes a magenta texture. The GL calls
 * need a current context, while readImage works without one.
 */
#include "engine/render/gl_util.hpp"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <string>

#include "engine/platform/log.hpp"
#include "engine/render/material.hpp"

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

// The shared prefix and src are compiled as one text. A shader that fails is still returned, so
// the link after it fails and is logged too.
GLuint compile(GLenum kind, const char* src, std::string_view who) {
    GLuint s = glCreateShader(kind);
    const char* parts[] = {kShaderPrefix, src};
    glShaderSource(s, 2, parts, nullptr);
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
    // Attached shaders are only marked for deletion, so they go when the program does.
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

// Leaves the new texture bound on the active unit; get relies on that to add mipmaps.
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
    // Clamps, then rounds to nearest: 0.5 gives 128, and 2.0 gives 255 instead of overflowing the
    // byte.
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
    const std::uint8_t px[4] = {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
    return uploadRgba(px, 1, 1, filter, wrap);
}

bool readImage(const std::filesystem::path& file, std::vector<std::uint8_t>& rgba, int& w, int& h,
               std::string& why) {
    int n = 0;
    // Asking for 4 channels gives RGBA whatever the file holds; n receives the file's own count.
    stbi_uc* px = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    if (!px) {
        why = stbi_failure_reason();
        return false;
    }
    rgba.assign(px, px + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(px);
    return true;
}

std::shared_ptr<TextureCache> TextureCache::forCurrentContext() {
    // Held weakly: the cache lives as long as the renderer or UI pass of that context that uses it.
    static std::map<void*, std::weak_ptr<TextureCache>> caches;
    // Texture names belong to a context, hence one cache for each. Once the last holder is gone
    // the slot has expired, and the next caller gets a new, empty cache.
    std::weak_ptr<TextureCache>& slot = caches[SDL_GL_GetCurrentContext()];
    std::shared_ptr<TextureCache> cache = slot.lock();
    if (!cache) {
        cache = std::make_shared<TextureCache>();
        slot = cache;
    }
    return cache;
}

TextureCache::~TextureCache() {
    // The context these names came from must be current here.
    for (auto& [t, e] : entries_) glDeleteTextures(1, &e.id);
}

GLuint TextureCache::get(const Texture& t, const std::filesystem::path& assetsDir, std::string_view who) {
    const std::filesystem::path file = t.file().empty() ? std::filesystem::path() : assetsDir / t.file();
    auto it = entries_.find(&t);
    // An address alone does not prove a match, so the file is compared too, and the colour when
    // there is no file: a plain texture turned from red to blue is made again.
    if (it != entries_.end() && it->second.file == file && (!file.empty() || it->second.color == t.color())) {
        // The same asset again, or another made where a destroyed one was: both are this image.
        if (it->second.width > 0) const_cast<Texture&>(t).setSize(it->second.width, it->second.height);
        return it->second.id;
    }
    // The address now stands for another image; its old texture is freed before the entry and its
    // name are overwritten.
    if (it != entries_.end()) glDeleteTextures(1, &it->second.id);
    Entry e{0, file, t.color()};
    if (file.empty()) {
        e.id = solidTexture(t.color(), GL_LINEAR, GL_REPEAT);
    } else {
        std::vector<std::uint8_t> px;
        std::string why;
        if (readImage(file, px, e.width, e.height, why)) {
            e.id = uploadRgba(px.data(), e.width, e.height, GL_LINEAR, GL_REPEAT);
            glGenerateMipmap(GL_TEXTURE_2D);
            // Set after the upload, which gives both filters the same value; magnification has no
            // mipmap mode.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            // Pixels are the backend's to tell: the asset only names its file.
            const_cast<Texture&>(t).setSize(e.width, e.height);
        } else {
            Log::error(std::string(who) + ": " + file.generic_string() + ": cannot read the image (" + why +
                       ")");
            // The failure is cached with size 0, so the file is not read again on each use and the
            // asset is given no size.
            e.width = e.height = 0;
            e.id = solidTexture(glm::vec4(1, 0, 1, 1), GL_NEAREST, GL_REPEAT);  // loud, so it is seen
        }
    }
    entries_[&t] = e;
    return e.id;
}

// Only the minifying filter is a choice; magnifying is always linear.
GLuint makeSampler(GLint minFilter, GLint wrap) {
    GLuint s = 0;
    glGenSamplers(1, &s);
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, minFilter);
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap);
    return s;
}

}  // namespace kb::gl
