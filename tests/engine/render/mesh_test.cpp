// Generated primitives have the sizes scenes are laid out with and normals that face out; OBJ files
// read positions, normals, texture coordinates and polygon faces, and bad files say where.
#include "engine/render/mesh.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace kb {
namespace {

struct Extent {
    const char* name;
    glm::vec3 lo, hi;
};

TEST(MeshTest, PrimitivesHaveTheirConventionalSizeAndOutwardNormals) {
    const Extent cases[] = {
        {"box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"ball", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"plane", {-5, 0, -5}, {5, 0, 5}},
        {"quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeshData m;
        ASSERT_TRUE(makePrimitive(c.name, m));
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const auto& v : m.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
        }
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(lo[a], c.lo[a], 1e-4f);
            EXPECT_NEAR(hi[a], c.hi[a], 1e-4f);
        }
        for (std::uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());
        // Every corner lies inside the bounding sphere the renderer culls with.
        for (const auto& v : m.vertices) EXPECT_LE(glm::length(v.position - m.center), m.radius + 1e-4f);
        // Closed shapes: each normal points away from the centre (a flipped face would light dark).
        if (std::string(c.name) != "plane" && std::string(c.name) != "quad") {
            for (const auto& v : m.vertices) EXPECT_GE(glm::dot(v.normal, v.position - m.center), -1e-4f);
        }
    }
    MeshData m;
    ASSERT_TRUE(makePrimitive("plane", m));
    EXPECT_GT(m.vertices[0].normal.y, 0.99f);  // ground faces up
    ASSERT_TRUE(makePrimitive("quad", m));
    EXPECT_LT(m.vertices[0].normal.z, -0.99f);
    ASSERT_TRUE(makePrimitive("arrow", m));
    float tip = -1;
    for (const auto& v : m.vertices) tip = std::max(tip, v.position.z);
    EXPECT_NEAR(tip, 0.5f, 1e-4f);  // points along +Z
    EXPECT_FALSE(makePrimitive("cube", m));
}

TEST(MeshTest, ObjReadsFacesWithNormalsUvsAndNegativeIndices) {
    const std::string text =
        "# a square and a triangle\n"
        "o thing\n"
        "v 0 0 0\nv 2 0 0\nv 2 2 0\nv 0 2 0\n"
        "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
        "vn 0 0 1\n"
        "usemtl paint\n"
        "f 1/1/1 2/2/1 3/3/1 4/4/1\n"
        "v 0 0 5\n"
        "f -1 -5 -4\n";  // no normals: flat ones
    MeshData m;
    std::string error;
    ASSERT_TRUE(parseObj(text, "model.obj", m, error)) << error;
    EXPECT_EQ(m.indices.size(), 9u);  // the square fans into two triangles
    EXPECT_EQ(m.vertices[2].uv, glm::vec2(1, 1));
    EXPECT_EQ(m.vertices[0].normal, glm::vec3(0, 0, 1));
    const glm::vec3 flat = m.vertices[m.indices[6]].normal;
    EXPECT_NEAR(glm::length(flat), 1.0f, 1e-5f);
    EXPECT_NEAR(std::abs(flat.y), 1.0f, 1e-5f);  // the triangle lies in the XZ plane
    EXPECT_EQ(m.vertices[m.indices[6]].position, glm::vec3(0, 0, 5));
    EXPECT_GT(m.radius, 2.5f);
}

TEST(MeshTest, BadObjFilesNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"v 0 0 0\nv 1 0\n", "m.obj:2: \"v\" needs 3 numbers"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 x\n", "m.obj:3: \"v\" needs 3 numbers"},
        {"v 0 0 0\nv 1 0 0\nf 1 2 3\n",
         "m.obj:3: face corner \"3\" names a vertex that is not defined above it"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/1 2 3\n", "m.obj:4: face corner \"1/1\" names a vertex"},
        {"v 0 0 0\nv 1 0 0\nf 1 2\n", "m.obj:3: a face needs at least 3 corners"},
        {"v 0 0 0\nf a b c\n", "m.obj:2: bad face corner \"a\""},
        {"v 0 0 0\n", "m.obj: no faces"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        MeshData m;
        std::string error;
        EXPECT_FALSE(parseObj(c.text, "m.obj", m, error));
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    MeshData m;
    std::string error;
    EXPECT_FALSE(loadObj("/nonexistent/bus.obj", m, error));
    EXPECT_NE(error.find("/nonexistent/bus.obj"), std::string::npos);
}

}  // namespace
}  // namespace kb
