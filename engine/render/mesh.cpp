/*
 * Builds triangle meshes in memory, by formula for a named shape or from the text of an OBJ file.
 * The shape helpers append to a MeshData and number their triangles from the vertices already
 * there, so several pieces can make up one mesh. makePrimitive() and parseObj() empty the mesh
 * first and end with computeBounds(), which has to follow the last vertex. Generated triangles run
 * counter-clockwise seen from the side their normals point to, and a new shape must keep to that,
 * since the renderer culls by winding.
 */
#include "engine/render/mesh.hpp"
#include "engine/platform/numbers.hpp"

#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

namespace kb {

namespace {

constexpr float kPi = 3.14159265358979f;

void quadFace(MeshData& m, glm::vec3 c, glm::vec3 u, glm::vec3 v) {
    // c is the face centre, u and v half-extents along the face; the normal is u x v.
    const glm::vec3 n = glm::normalize(glm::cross(u, v));
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back({c - u - v, n, {0, 0}});
    m.vertices.push_back({c + u - v, n, {1, 0}});
    m.vertices.push_back({c + u + v, n, {1, 1}});
    m.vertices.push_back({c - u + v, n, {0, 1}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Makes 24 vertices, not 8, because a corner needs a different normal on each of the three faces
// meeting there. Each u and v are chosen so that u x v points outwards: for +X, (0, 0, -h) x (0,
// h, 0) = (h * h, 0, 0).
void box(MeshData& m) {
    const float h = 0.5f;
    quadFace(m, {h, 0, 0}, {0, 0, -h}, {0, h, 0});
    quadFace(m, {-h, 0, 0}, {0, 0, h}, {0, h, 0});
    quadFace(m, {0, h, 0}, {h, 0, 0}, {0, 0, -h});
    quadFace(m, {0, -h, 0}, {h, 0, 0}, {0, 0, h});
    quadFace(m, {0, 0, h}, {h, 0, 0}, {0, h, 0});
    quadFace(m, {0, 0, -h}, {-h, 0, 0}, {0, h, 0});
}

// A surface of revolution around Y from a profile of (radius, y, normal radial part, normal y).
void lathe(MeshData& m, const std::vector<glm::vec4>& profile, int segments) {
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    // The profile needs at least two points, since v divides by rows - 1, and must run from bottom
    // to top for the triangles below to face outwards.
    const auto rows = static_cast<std::uint32_t>(profile.size());
    // The seam column is stored twice, with u = 0 and with u = 1; sharing it would run the texture
    // backwards across the last strip. 20 segments thus make 21 columns.
    for (int s = 0; s <= segments; ++s) {
        const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        const float ca = std::cos(a), sa = std::sin(a);
        for (std::uint32_t r = 0; r < rows; ++r) {
            const glm::vec4 p = profile[r];
            glm::vec3 n(p.z * ca, p.w, p.z * sa);
            if (glm::length(n) > 0) n = glm::normalize(n);
            m.vertices.push_back({{p.x * ca, p.y, p.x * sa},
                                  n,
                                  {static_cast<float>(s) / static_cast<float>(segments),
                                   static_cast<float>(r) / static_cast<float>(rows - 1)}});
        }
    }
    for (int s = 0; s < segments; ++s)
        for (std::uint32_t r = 0; r + 1 < rows; ++r) {
            // Vertices lie column by column, so a + 1 is the next profile point and b the same
            // point one segment on. With rows = 2, s = 3 and r = 0, a is base + 6 and b is base +
            // 8.
            const std::uint32_t a = base + static_cast<std::uint32_t>(s) * rows + r, b = a + rows;
            m.indices.insert(m.indices.end(), {a, a + 1, b + 1, a, b + 1, b});
        }
}

void disc(MeshData& m, float y, float radius, bool up, int segments) {
    const auto centre = static_cast<std::uint32_t>(m.vertices.size());
    const glm::vec3 n(0, up ? 1 : -1, 0);
    m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int s = 0; s <= segments; ++s) {
        const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        m.vertices.push_back({{radius * std::cos(a), y, radius * std::sin(a)},
                              n,
                              {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}});
    }
    for (int s = 0; s < segments; ++s) {
        const std::uint32_t a = centre + 1 + static_cast<std::uint32_t>(s);
        // Rim angles grow from +X towards +Z, which is clockwise seen from above, so the upward
        // disc takes its rim points in reverse.
        if (up)
            m.indices.insert(m.indices.end(), {centre, a + 1, a});
        else
            m.indices.insert(m.indices.end(), {centre, a, a + 1});
    }
}

// Appends rows + 1 points, both ends included, so rows must be at least 1. The sine and cosine
// give the position on the sphere and also its unit normal.
void sphereProfile(std::vector<glm::vec4>& p, float radius, float yOffset, float from, float to, int rows) {
    for (int r = 0; r <= rows; ++r) {
        const float t = from + (to - from) * static_cast<float>(r) / static_cast<float>(rows);
        const float s = std::sin(t), c = std::cos(t);  // t: latitude from the bottom pole (-pi/2)
        p.push_back({radius * c, yOffset + radius * s, c, s});
    }
}

bool parseFloat(std::string_view s, float& out) {
    auto r = kb::fromChars(s.data(), s.data() + s.size(), out);
    // The whole token has to be a number, so "1.5x" fails; infinities and NaN are refused too, as
    // they would spoil the bounds.
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

}  // namespace

// The centre is the middle of the bounding box and the radius reaches the farthest vertex, so the
// sphere holds the mesh but need not be the smallest that does. The unit box gets radius
// sqrt(0.75), about 0.87.
void MeshData::computeBounds() {
    if (vertices.empty()) {
        center = glm::vec3(0);
        radius = 0;
        return;
    }
    glm::vec3 lo = vertices[0].position, hi = lo;
    for (const auto& v : vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    center = (lo + hi) * 0.5f;
    radius = 0;
    for (const auto& v : vertices) radius = std::max(radius, glm::length(v.position - center));
}

bool makePrimitive(const std::string& name, MeshData& m) {
    m = MeshData{};
    constexpr int seg = 20;
    if (name == "box") {
        box(m);
    } else if (name == "plane") {
        // 10 x 10, facing up.
        const auto base = static_cast<std::uint32_t>(m.vertices.size());
        const glm::vec3 n(0, 1, 0);
        m.vertices.push_back({{-5, 0, -5}, n, {0, 0}});
        m.vertices.push_back({{5, 0, -5}, n, {1, 0}});
        m.vertices.push_back({{5, 0, 5}, n, {1, 1}});
        m.vertices.push_back({{-5, 0, 5}, n, {0, 1}});
        m.indices.insert(m.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    } else if (name == "quad") {
        quadFace(m, {0, 0, 0}, {-0.5f, 0, 0}, {0, 0.5f, 0});
    } else if (name == "cylinder") {
        // Side and caps have separate vertices at the rim, which keeps the edge sharp: side
        // normals point outwards, cap normals up or down.
        lathe(m, {{0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}}, seg);
        disc(m, 1, 0.5f, true, seg);
        disc(m, -1, 0.5f, false, seg);
    } else if (name == "sphere") {
        std::vector<glm::vec4> p;
        sphereProfile(p, 0.5f, 0, -kPi / 2, kPi / 2, 12);
        lathe(m, p, seg);
    } else if (name == "ball") {
        // A sphere of few faces for the many of a street (tree crowns, heads): triangles cost a
        // software renderer more than pixels at a distance.
        std::vector<glm::vec4> p;
        sphereProfile(p, 0.5f, 0, -kPi / 2, kPi / 2, 6);
        lathe(m, p, 8);
    } else if (name == "capsule") {
        std::vector<glm::vec4> p;
        // Each half ends on its own equator, at y = -0.5 and y = 0.5. lathe() joins these two rows
        // like any neighbours, which makes the straight side; the height is 0.5 + 1 + 0.5 = 2.
        sphereProfile(p, 0.5f, -0.5f, -kPi / 2, 0, 6);
        sphereProfile(p, 0.5f, 0.5f, 0, kPi / 2, 6);
        lathe(m, p, seg);
    } else if (name == "arrow") {
        // A flat arrow, slightly raised so it reads on the road: shaft and head on XZ, pointing +Z.
        const glm::vec3 n(0, 1, 0);
        const float y = 0.02f;
        const std::vector<glm::vec2> pts = {{-0.15f, -0.5f}, {0.15f, -0.5f}, {0.15f, 0.05f}, {0.4f, 0.05f},
                                            {0, 0.5f},       {-0.4f, 0.05f}, {-0.15f, 0.05f}};
        for (auto p : pts) m.vertices.push_back({{p.x, y, p.y}, n, {p.x + 0.5f, p.y + 0.5f}});
        // Fixed indices work because the mesh was emptied above. The first two triangles make the
        // shaft, the last one the head.
        m.indices = {0, 2, 1, 0, 6, 2, 5, 4, 3};
    } else {
        return false;
    }
    m.computeBounds();
    return true;
}

bool parseObj(const std::string& text, const std::string& shown, MeshData& out, std::string& error) {
    out = MeshData{};
    std::vector<glm::vec3> pos, nrm;
    std::vector<glm::vec2> uvs;
    // Maps a corner's position, uv and normal indices, -1 for one left out, to its vertex, so that
    // equal corners share it.
    std::map<std::tuple<int, int, int>, std::uint32_t> seen;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        error = shown + ":" + std::to_string(lineNo) + ": " + why;
        return false;
    };
    // OBJ counts from 1, and negative indices count back from the latest entry: with 8 positions
    // read, 8 and -1 both give 7. Going too far back, as with -9, gives a negative result that the
    // range check refuses.
    auto resolve = [](long i, std::size_t count) -> long {
        if (i < 0) return static_cast<long>(count) + i;
        return i - 1;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream ls(line);
        std::string tag;
        if (!(ls >> tag) || tag[0] == '#') continue;
        if (tag == "v" || tag == "vn" || tag == "vt") {
            const int n = tag == "vt" ? 2 : 3;
            float f[3] = {0, 0, 0};
            for (int i = 0; i < n; ++i) {
                std::string tok;
                if (!(ls >> tok) || !parseFloat(tok, f[i]))
                    return fail("\"" + tag + "\" needs " + std::to_string(n) + " numbers");
            }
            if (tag == "v") pos.emplace_back(f[0], f[1], f[2]);
            if (tag == "vn") nrm.emplace_back(f[0], f[1], f[2]);
            if (tag == "vt") uvs.emplace_back(f[0], f[1]);
        } else if (tag == "f") {
            std::vector<std::uint32_t> face;
            std::vector<bool> hasNormal;
            std::string tok;
            while (ls >> tok) {
                long idx[3] = {0, 0, 0};
                std::size_t start = 0;
                // Splits the corner at its slashes. An empty part after the first leaves its index
                // at 0, meaning absent, so "3//2" gives 3, 0, 2; that is why a written 0 is
                // refused.
                for (int k = 0; k < 3 && start <= tok.size(); ++k) {
                    const std::size_t slash = tok.find('/', start);
                    const std::string part =
                        tok.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
                    if (!part.empty()) {
                        auto r = kb::fromChars(part.data(), part.data() + part.size(), idx[k]);
                        if (r.ec != std::errc() || r.ptr != part.data() + part.size() || idx[k] == 0)
                            return fail("bad face corner \"" + tok + "\"");
                    } else if (k == 0) {
                        return fail("bad face corner \"" + tok + "\"");
                    }
                    if (slash == std::string::npos) break;
                    start = slash + 1;
                }
                const long p = resolve(idx[0], pos.size());
                const long t = idx[1] ? resolve(idx[1], uvs.size()) : -1;
                const long n = idx[2] ? resolve(idx[2], nrm.size()) : -1;
                if (p < 0 || p >= static_cast<long>(pos.size()) || t >= static_cast<long>(uvs.size()) ||
                    n >= static_cast<long>(nrm.size()) || (idx[1] && t < 0) || (idx[2] && n < 0))
                    return fail("face corner \"" + tok + "\" names a vertex that is not defined above it");
                auto key = std::make_tuple(static_cast<int>(p), static_cast<int>(t), static_cast<int>(n));
                auto it = seen.find(key);
                // A corner without a normal gets a vertex to itself even when its position and uv
                // repeat, since the face writes its own normal there below. A cube of 8 positions
                // and 6 such quads comes out as 24 vertices.
                if (it == seen.end() || n < 0) {
                    MeshVertex v{pos[static_cast<std::size_t>(p)],
                                 n >= 0 ? nrm[static_cast<std::size_t>(n)] : glm::vec3(0),
                                 t >= 0 ? uvs[static_cast<std::size_t>(t)] : glm::vec2(0)};
                    const auto id = static_cast<std::uint32_t>(out.vertices.size());
                    out.vertices.push_back(v);
                    if (n >= 0) seen[key] = id;
                    face.push_back(id);
                } else {
                    face.push_back(it->second);
                }
                hasNormal.push_back(n >= 0);
            }
            if (face.size() < 3) return fail("a face needs at least 3 corners");
            // A fan from the first corner, which suits convex faces: n corners give n - 2
            // triangles, so a quad becomes 0, 1, 2 and 0, 2, 3.
            for (std::size_t i = 1; i + 1 < face.size(); ++i) {
                const std::uint32_t a = face[0], b = face[i], c = face[i + 1];
                out.indices.insert(out.indices.end(), {a, b, c});
            }
            // Corners without normals take the face's own (they are not shared).
            glm::vec3 fn = glm::cross(out.vertices[face[1]].position - out.vertices[face[0]].position,
                                      out.vertices[face[2]].position - out.vertices[face[0]].position);
            // Corners in a straight line give a zero vector, which normalising would turn into
            // NaN.
            if (glm::length(fn) > 0) fn = glm::normalize(fn);
            for (std::size_t i = 0; i < face.size(); ++i)
                if (!hasNormal[i]) out.vertices[face[i]].normal = fn;
        }
        // Other statements (o, g, s, usemtl, mtllib) do not change the shape.
    }
    if (out.indices.empty()) {
        error = shown + ": no faces";
        return false;
    }
    out.computeBounds();
    return true;
}

bool loadObj(const std::filesystem::path& file, MeshData& out, std::string& error) {
    std::ifstream f(file, std::ios::binary);
    if (!f) {
        error = file.generic_string() + ": cannot read the model file";
        return false;
    }
    std::stringstream ss;
    // An empty file leaves the string empty, which parseObj() reports as having no faces.
    ss << f.rdbuf();
    return parseObj(ss.str(), file.generic_string(), out, error);
}

}  // namespace kb
