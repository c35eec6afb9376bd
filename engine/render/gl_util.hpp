#pragma once
// Small OpenGL helpers the 3D renderer and the UI pass share: shader programs and RGBA textures.
#include <epoxy/gl.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <string_view>

namespace kb::gl {

// Compiles and links a program; a shader that does not compile or link is logged with `who`
// ("render", "ui") and the driver's message.
GLuint linkProgram(const char* vertexSource, const char* fragmentSource, std::string_view who);

// An RGBA8 texture of w x h pixels. Clamped textures suit the UI; the 3D pass repeats them so a
// material's texture offset scrolls.
GLuint uploadRgba(const std::uint8_t* pixels, int w, int h, GLint filter, GLint wrap);
GLuint solidTexture(const glm::vec4& colour, GLint filter, GLint wrap);

}  // namespace kb::gl
