#pragma once
// Small OpenGL helpers the 3D renderer and the UI pass share: shader programs and RGBA textures.
#include <epoxy/gl.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>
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

// Reads a PNG, JPEG, BMP or TGA file as RGBA8 pixels; false with the reason when it cannot.
bool readImage(const std::filesystem::path& file, std::vector<std::uint8_t>& rgba, int& w, int& h,
               std::string& why);

}  // namespace kb::gl
