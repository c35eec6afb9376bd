#pragma once
// Mesh data on the CPU: the generated primitives scenes name ("box", "cylinder", ...) and simple
// OBJ model files (v / vn / vt / f). The renderer uploads these once per mesh name.
#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace kb {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles
    // Bounding sphere in mesh space, for frustum culling.
    glm::vec3 center{0};
    float radius = 0;
    void computeBounds();
};

// Sizes follow the usual conventions: box, sphere, ball (a coarse sphere) and quad 1 unit across, cylinder
// and capsule 2 high and 1 across (along Y), plane 10 x 10 facing +Y, quad facing -Z, arrow flat on XZ
// pointing +Z. False for a name that is no primitive.
bool makePrimitive(const std::string& name, MeshData& out);

// Reads an OBJ file: positions, normals, texture coordinates, polygon faces (fanned into triangles),
// negative indices. Faces without normals get flat ones. False with `error` as "FILE:LINE: reason".
bool loadObj(const std::filesystem::path& file, MeshData& out, std::string& error);
bool parseObj(const std::string& text, const std::string& shownName, MeshData& out, std::string& error);

}  // namespace kb
