#include "engine/render/render_system.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/frame_times.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/components.hpp"
#include "engine/render/gl_util.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace kb {

namespace {

constexpr const char* kMeshVs = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec3 aNormal0;
layout(location = 8) in vec3 aNormal1;
layout(location = 9) in vec3 aNormal2;
uniform mat4 uViewProj;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec2 uFog;
uniform vec2 uTile;
out vec3 vLight;
out vec2 vUv;
out float vFog;
// Light and fog per vertex: the city's faces are flat, so the light is the same as per pixel, and the
// fog follows the depth in view, which a triangle carries exactly however big it is.
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 w = model * vec4(aPos, 1.0);
    vec3 n = normalize(mat3(aNormal0, aNormal1, aNormal2) * aNormal);
    vLight = uAmbient + uLightColor * max(dot(n, -uLightDir), 0.0);
    vUv = aUv;
    // A tiled material repeats by the object's size across the face, not once per face.
    if (uTile.x > 0.0) {
        vec3 s = vec3(length(aModel0.xyz), length(aModel1.xyz), length(aModel2.xyz));
        vec3 a = abs(aNormal);
        vUv *= (a.x > 0.5 ? s.zy : (a.y > 0.5 ? s.xz : s.xy)) / uTile;
    }
    gl_Position = uViewProj * w;
    vFog = (gl_Position.w - uFog.x) / max(uFog.y - uFog.x, 0.001);
}
)";

// Compiled four times: TEXTURED 0 for solid colours, which sample nothing (on a software renderer
// texture reads are most of a pixel's cost), 1 for an image main texture with a solid glow, 2 when
// the emission map is an image too (lit windows), and 3 for window panes drawn by arithmetic on a
// solid colour (the walls of the city, most of its pixels).
constexpr const char* kMeshFs = R"(
in vec3 vLight;
in vec2 vUv;
in float vFog;
uniform sampler2D uMain;
uniform sampler2D uEmission;
uniform vec4 uColor;
uniform vec2 uOffset;
uniform float uEmissionStrength;
uniform vec3 uEmissionTint;
uniform vec3 uFogColor;
uniform vec4 uPanes;
uniform vec4 uPaneColor;
out vec4 fragColor;
void main() {
#if TEXTURED == 3
    // The pane of this repeat, its edges softened over a pixel so distant walls do not shimmer, and
    // its glass lighter towards the top, as it reflects the sky.
    vec2 f = fract(vUv);
    vec2 w = fwidth(vUv);
    // Linear ramps look the same over a pixel as smoothstep's curve and cost a software renderer less.
    vec2 k = 0.5 / max(w, vec2(1e-4));
    vec2 lo = clamp((f - uPanes.xy) * k + 0.5, 0.0, 1.0);
    vec2 hi = clamp((uPanes.zw - f) * k + 0.5, 0.0, 1.0);
    float sky = 0.8 + 0.4 * clamp((f.y - uPanes.y) / (uPanes.w - uPanes.y), 0.0, 1.0);
    vec4 base = mix(uColor, vec4(uPaneColor.rgb * sky, uPaneColor.a), lo.x * lo.y * hi.x * hi.y);
#elif TEXTURED
    vec4 base = texture(uMain, vUv + uOffset) * uColor;
#else
    vec4 base = uColor;
#endif
    vec3 c = base.rgb * vLight;
#if TEXTURED == 2
    c += texture(uEmission, vUv).rgb * uEmissionTint * uEmissionStrength;
#else
    c += uEmissionTint * uEmissionStrength;
#endif
    fragColor = vec4(mix(c, uFogColor, clamp(vFog, 0.0, 1.0)), base.a);
}
)";

// Weather needs no buffers: each particle's place is a function of its index and the time, repeated
// on a lattice so that the nearest copy always falls in a box around the camera.
constexpr const char* kParticleVs = R"(uniform mat4 uViewProj;
uniform vec3 uCenter;
uniform vec3 uBox;
uniform float uTime;
uniform float uSpeed;
uniform float uStreak;
uniform int uSnow;
uniform float uPointSize;
float hash(float n) { return fract(sin(n) * 43758.5453); }
float wrap(float v, float centre, float size) { return v + size * floor((centre - v) / size + 0.5); }
void main() {
    int id = uSnow == 1 ? gl_VertexID : gl_VertexID / 2;
    float f = float(id);
    vec3 r = vec3(hash(f * 1.173 + 0.31), hash(f * 2.317 + 1.73), hash(f * 3.771 + 2.93));
    vec3 p = r * uBox;
    p.y -= uTime * uSpeed * (0.85 + 0.3 * r.z);
    if (uSnow == 1) {
        p.x += 0.6 * sin(uTime * 0.9 + r.y * 6.283);
        p.z += 0.6 * cos(uTime * 0.7 + r.x * 6.283);
    }
    p = vec3(wrap(p.x, uCenter.x, uBox.x), wrap(p.y, uCenter.y, uBox.y), wrap(p.z, uCenter.z, uBox.z));
    if (uSnow == 0 && (gl_VertexID & 1) == 1) p += vec3(0.08, uStreak, 0.04);
    gl_Position = uViewProj * vec4(p, 1.0);
    gl_PointSize = uPointSize;
}
)";

constexpr const char* kParticleFs = R"(uniform vec4 uColor;
uniform int uSnow;
out vec4 fragColor;
void main() {
    if (uSnow == 1 && length(gl_PointCoord - vec2(0.5)) > 0.5) discard;
    fragColor = uColor;
}
)";

unsigned program(const char* vs, const char* fs) {
    return gl::linkProgram(vs, fs, "render");
}

GLint loc(unsigned prog, const char* name) {
    return glGetUniformLocation(prog, name);
}

unsigned solidTexture(const glm::vec4& c) {
    return gl::solidTexture(c, GL_NEAREST, GL_REPEAT);
}

// Frustum planes (x, y, z, d) from a view-projection matrix; a point p is inside when dot >= 0.
void frustumPlanes(const glm::mat4& m, glm::vec4 out[6]) {
    const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    out[0] = r3 + r0;
    out[1] = r3 - r0;
    out[2] = r3 + r1;
    out[3] = r3 - r1;
    out[4] = r3 + r2;
    out[5] = r3 - r2;
    for (int i = 0; i < 6; ++i) out[i] /= glm::length(glm::vec3(out[i]));
}

constexpr int kMaxParticles = 6000;
// How much an emission map lights its surface on top of the sun and sky (lit windows, the livery).
constexpr float kEmissionStrength = 0.35f;
// Parts whose bounding ball, dimmed by the fog, would cover less than this radius in pixels are not drawn.
// Blended ones (soft shadows, glass) are faint to begin with and cost more per pixel: they go sooner.
constexpr float kMinPixels = 2.0f;
constexpr float kMinPixelsBlended = 6.0f;

}  // namespace

struct RenderSystem::GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    glm::vec3 center{0};
    float radius = 0;
    bool ok = false;
    std::uint32_t id = 0;
};

RenderSystem::Atmosphere RenderSystem::atmosphere(float cameraFar, int quality, bool raining, float rate) {
    static constexpr float kDistance[3] = {0.45f, 0.7f, 1.0f};
    static constexpr float kFog[3] = {0.6f, 0.8f, 1.0f};
    static constexpr float kParticles[3] = {0.3f, 0.6f, 1.0f};
    static constexpr float kDetail[3] = {3.0f, 1.5f, 1.0f};
    static constexpr float kScale[3] = {0.6f, 0.8f, 1.0f};
    quality = std::clamp(quality, 0, 2);
    Atmosphere a{};
    a.farPlane = std::max(1.0f, cameraFar * kDistance[quality]);
    a.minPixels = kMinPixels * kDetail[quality];
    a.renderScale = kScale[quality];
    a.minBlended = kMinPixelsBlended * kDetail[quality];
    // Rain closes the view in; fog always ends at the far plane so nothing pops out of the distance.
    const float clear = (raining ? 160.0f : 420.0f) * kFog[quality];
    a.fogEnd = std::min(a.farPlane, clear);
    a.fogStart = a.fogEnd * (raining ? 0.12f : 0.3f);
    // A particle lives about 1.5 s, so the rate per second gives how many are in the air.
    a.particles = std::clamp(static_cast<int>(rate * 1.5f * kParticles[quality]), 0, kMaxParticles);
    return a;
}

glm::mat4 RenderSystem::viewProjection(const Camera& cam, glm::ivec2 size, float farPlane) {
    const Object* co = cam.object();
    const glm::mat4 camWorld = glm::translate(glm::mat4(1), co->position()) * glm::mat4_cast(co->rotation());
    // The game's space has +Z forward; OpenGL's view looks down -Z.
    const glm::mat4 view = glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * glm::inverse(camWorld);
    const float aspect = size.y > 0 ? static_cast<float>(size.x) / static_cast<float>(size.y) : 1.0f;
    return glm::perspective(glm::radians(cam.fov()), aspect, cam.nearPlane(), farPlane) * view;
}

std::optional<glm::vec2> RenderSystem::worldToScreen(const Camera& cam, glm::ivec2 size, glm::vec3 p) {
    const glm::vec4 c = viewProjection(cam, size, cam.farPlane()) * glm::vec4(p, 1);
    if (c.w <= 0) return std::nullopt;
    const glm::vec2 ndc = glm::vec2(c) / c.w;
    return glm::vec2((ndc.x * 0.5f + 0.5f) * static_cast<float>(size.x),
                     (0.5f - ndc.y * 0.5f) * static_cast<float>(size.y));
}

RenderSystem::RenderSystem(World& world) : world_(world) {}

RenderSystem::~RenderSystem() {
    if (!glReady_) return;
    for (auto& [name, m] : meshes_) {
        glDeleteVertexArrays(1, &m->vao);
        glDeleteBuffers(1, &m->vbo);
        glDeleteBuffers(1, &m->ibo);
    }
    glDeleteTextures(1, &whiteTexture_);
    glDeleteSamplers(1, &sampler_);
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteVertexArrays(1, &particleVao_);
    glDeleteProgram(meshProgram_);
    glDeleteProgram(solidProgram_);
    glDeleteProgram(glowProgram_);
    glDeleteProgram(paneProgram_);
    glDeleteProgram(particleProgram_);
    if (sceneFbo_) {
        glDeleteFramebuffers(1, &sceneFbo_);
        glDeleteRenderbuffers(2, sceneBuffers_);
    }
}

void RenderSystem::setupGl() {
    meshProgram_ = program(kMeshVs, (std::string("#define TEXTURED 1\n") + kMeshFs).c_str());
    glowProgram_ = program(kMeshVs, (std::string("#define TEXTURED 2\n") + kMeshFs).c_str());
    solidProgram_ = program(kMeshVs, (std::string("#define TEXTURED 0\n") + kMeshFs).c_str());
    paneProgram_ = program(kMeshVs, (std::string("#define TEXTURED 3\n") + kMeshFs).c_str());
    particleProgram_ = program(kParticleVs, kParticleFs);
    glGenBuffers(1, &instanceVbo_);
    glGenVertexArrays(1, &particleVao_);
    whiteTexture_ = solidTexture(glm::vec4(1));
    textures_ = gl::TextureCache::forCurrentContext();
    // One mip level per pixel: blending two costs a software renderer a third more per textured pixel.
    sampler_ = gl::makeSampler(GL_NEAREST_MIPMAP_NEAREST, GL_REPEAT);
    for (GLuint p : {meshProgram_, glowProgram_}) {
        glUseProgram(p);
        glUniform1i(loc(p, "uMain"), 0);
        glUniform1i(loc(p, "uEmission"), 1);
    }
    glReady_ = true;
}

RenderSystem::GpuMesh* RenderSystem::mesh(const std::string& name) {
    auto it = meshes_.find(name);
    if (it != meshes_.end()) return it->second->ok ? it->second.get() : nullptr;
    auto g = std::make_unique<GpuMesh>();
    g->id = static_cast<std::uint32_t>(meshes_.size() + 1);
    MeshData data;
    std::string error;
    bool ok = makePrimitive(name, data);
    if (!ok) {
        ok = loadObj(assetsDir_ / name, data, error);
        if (!ok) Log::error("render: " + error);
    }
    if (ok) {
        glGenVertexArrays(1, &g->vao);
        glGenBuffers(1, &g->vbo);
        glGenBuffers(1, &g->ibo);
        glBindVertexArray(g->vao);
        glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * 4),
                     data.indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        // Per-instance model matrix (4 columns) and normal matrix (3 columns).
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        constexpr GLsizei stride = 25 * sizeof(float);
        for (int i = 0; i < 7; ++i) {
            const GLuint l = static_cast<GLuint>(3 + i);
            glEnableVertexAttribArray(l);
            const int offset = i < 4 ? i * 4 : 16 + (i - 4) * 3;
            glVertexAttribPointer(l, i < 4 ? 4 : 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(static_cast<std::size_t>(offset) * sizeof(float)));
            glVertexAttribDivisor(l, 1);
        }
        glBindVertexArray(0);
        g->count = static_cast<GLsizei>(data.indices.size());
        g->center = data.center;
        g->radius = data.radius;
        g->ok = true;
    }
    GpuMesh* out = g->ok ? g.get() : nullptr;
    meshes_[name] = std::move(g);
    return out;
}

unsigned RenderSystem::texture(const Texture* t) {
    return t ? textures_->get(*t, assetsDir_, "render") : whiteTexture_;
}

void RenderSystem::refreshRenderers() {
    // Objects come and go with scene loads, boarding passengers and spawned walkers.
    if (world_.objectCount() == seenObjects_ && world_.sceneLoads() == seenLoads_ &&
        world_.clock().frame() - seenFrame_ < 30)
        return;
    seenObjects_ = world_.objectCount();
    seenLoads_ = world_.sceneLoads();
    seenFrame_ = world_.clock().frame();
    renderers_.clear();
    for (MeshRenderer* r : world_.componentsOf<MeshRenderer>()) renderers_.push_back(r->handle());
}

void RenderSystem::lateFrame() {
    if (!enabled_) return;
    draw(Input::screenSize());
}

void RenderSystem::draw(glm::ivec2 size) {
    if (!glReady_) setupGl();
    stats_ = Stats{};
    FrameTimes& times = world_.frameTimes();
    Frame f;
    f.size = size;
    {
        FrameTimes::Scope t(times, "render.gather");
        gather(f);
    }
    glViewport(0, 0, size.x, size.y);
    glClearColor(f.clear.r, f.clear.g, f.clear.b, 1);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (f.cam && size.x > 0 && size.y > 0) {
        {
            FrameTimes::Scope t(times, "render.cull");
            cull(f);
        }
        {
            FrameTimes::Scope t(times, "render.sort");
            sortItems();
        }
        {
            FrameTimes::Scope t(times, "render.opaque");
            drawOpaque(f);
        }
        {
            FrameTimes::Scope t(times, "render.transparent");
            drawTransparent(f);
        }
    }
    FrameTimes::Scope t(times, "render.ui");
    if (!uiPass_) return;
    if (!f.cam || size.x <= 0 || size.y <= 0) {
        uiPass_(size);  // a screen of UI alone
        return;
    }
    glDisable(GL_DEPTH_TEST);
    uiPass_(size);
    glEnable(GL_DEPTH_TEST);
}

// The camera, the lights (the first active directional and ambient ones, else a soft sun and sky;
// further ambient lights add to the sky's, so a lightning flash lights the street and the sky with it),
// the weather and the mesh renderers of the frame.
void RenderSystem::gather(Frame& f) {
    f.cam = activeCamera(world_);
    f.clear = f.cam ? f.cam->clearColor() : glm::vec4(0, 0, 0, 1);
    f.lightDir = glm::normalize(glm::vec3(0.3f, -1.0f, 0.45f));
    f.lightColor = glm::vec3(0.85f);
    f.ambient = glm::vec3(0.4f);
    bool haveSun = false, haveSky = false;
    glm::vec3 extraSky(0);
    for (Light* l : world_.componentsOf<Light>()) {
        if (!l->isActiveAndEnabled()) continue;
        const glm::vec3 c = glm::vec3(l->color()) * l->intensity();
        if (l->kind() == LightKind::Directional && !haveSun) {
            f.lightDir = glm::normalize(l->object()->forward());
            f.lightColor = c;
            haveSun = true;
        } else if (l->kind() == LightKind::Ambient && !haveSky) {
            f.ambient = c;
            haveSky = true;
        } else if (l->kind() == LightKind::Ambient) {
            f.ambient += c;
            extraSky += c;
        }
    }
    f.weather = nullptr;
    for (ParticleEmitter* e : world_.componentsOf<ParticleEmitter>())
        if (e->isActiveAndEnabled() && !f.weather) f.weather = e;
    if (f.weather) {
        // Overcast: a greyer sky and a dimmer sun.
        f.clear = glm::mix(f.clear, glm::vec4(0.45f, 0.48f, 0.52f, 1), 0.6f);
        f.lightColor *= 0.6f;
    }
    f.clear = glm::min(f.clear + glm::vec4(extraSky * 0.6f, 0), glm::vec4(1));
    refreshRenderers();
}

// The view, and what of the mesh renderers is in it, keyed so that one mesh with one material is one
// draw call.
void RenderSystem::cull(Frame& f) {
    const Camera& cam = *f.cam;
    f.atm = atmosphere(cam.farPlane(), world_.qualityLevel(), f.weather != nullptr,
                       f.weather ? f.weather->rate() : 0);
    if (!cam.fog()) {
        // A view from far above (a map) sees all it was made to see at every quality: its ground lies
        // near its far plane, which a lower quality would pull in front of it, and its marks are small
        // parts seen from far off, which a lower quality would leave out.
        f.atm.farPlane = std::max(cam.farPlane(), cam.nearPlane() * 1.001f);
        f.atm.minPixels = kMinPixels;
        f.atm.minBlended = kMinPixelsBlended;
        f.atm.fogStart = f.atm.farPlane;
        f.atm.fogEnd = f.atm.farPlane * 1.001f;
        f.atm.particles = 0;  // and above the rain or snow
    }
    f.camPos = cam.object()->position();
    const glm::vec3 camForward = cam.object()->forward();
    // The world draws at the quality's share of the window's pixels, scaled up under the full-size UI.
    f.view = glm::max(glm::ivec2(glm::vec2(f.size) * f.atm.renderScale + 0.5f), glm::ivec2(1));
    f.viewProj = viewProjection(cam, f.view, f.atm.farPlane);
    glm::vec4 planes[6];
    frustumPlanes(f.viewProj, planes);
    // Pixels per metre at a metre's distance: what a part's bounding ball covers on screen.
    const float pixelsPerMetre = static_cast<float>(f.view.y) / (2 * std::tan(glm::radians(cam.fov()) / 2));
    const Atmosphere& atm = f.atm;

    items_.clear();
    for (RawHandle h : renderers_) {
        auto* r = dynamic_cast<MeshRenderer*>(world_.lookup(h));
        if (!r || !r->isActiveAndEnabled() || r->mesh().empty()) continue;
        ++stats_.objects;
        GpuMesh* g = mesh(r->mesh());
        if (!g) continue;
        const glm::mat4 model = r->object()->worldMatrix();
        const glm::vec3 c = glm::vec3(model * glm::vec4(g->center, 1));
        const float s = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                  glm::length(glm::vec3(model[2]))});
        const float radius = g->radius * s;
        bool inside = true;
        for (int i = 0; i < 6 && inside; ++i)
            inside = glm::dot(glm::vec3(planes[i]), c) + planes[i].w >= -radius;
        // Wholly past the end of the fog it would show only the fog's colour, which is the sky's.
        const float depth = glm::dot(c - f.camPos, camForward);
        if (!inside || depth - radius > atm.fogEnd) continue;
        // A part that would cover a pixel or two once the fog has washed it out (a lamp's arm, a
        // walker's arm, a wheel's spokes down the street) costs its triangles and shows nothing.
        Material* m = r->material();
        const bool transparent = m && m->color().a < 0.999f;
        if (depth - radius > 1.0f) {
            const float fog =
                std::clamp((depth - atm.fogStart) / std::max(atm.fogEnd - atm.fogStart, 0.001f), 0.0f, 1.0f);
            if (radius * pixelsPerMetre / depth * (1 - fog) < (transparent ? atm.minBlended : atm.minPixels))
                continue;
        }
        const std::uint64_t key = (static_cast<std::uint64_t>(transparent) << 63) |
                                  (static_cast<std::uint64_t>(g->id) << 40) |
                                  (reinterpret_cast<std::uintptr_t>(m) & 0xffffffffffull);
        items_.push_back({key, g, m, model, glm::distance(c, f.camPos), 0});
    }
    stats_.drawn = static_cast<int>(items_.size());
}

// Solid batches draw nearest first, and so do the instances in each: the depth test then turns away
// the hidden pixels of what is behind before they are shaded, which is most of a street of buildings
// on a software renderer. Transparent ones draw farthest first, over the solid ones.
void RenderSystem::sortItems() {
    batchOrder_.clear();
    for (const Item& it : items_) {
        const bool transparent = (it.key >> 63) != 0;
        auto [at, fresh] = batchOrder_.try_emplace(it.key, transparent ? -it.distance : it.distance);
        if (!fresh) at->second = std::min(at->second, transparent ? -it.distance : it.distance);
    }
    for (Item& it : items_) it.batch = batchOrder_[it.key];
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        const bool ta = (a.key >> 63) != 0, tb = (b.key >> 63) != 0;
        if (ta != tb) return tb;
        if (a.batch != b.batch) return a.batch < b.batch;
        if (a.key != b.key) return a.key < b.key;
        return ta ? a.distance > b.distance : a.distance < b.distance;
    });
}

// Into the smaller target at low quality; the frame's light, fog and view for the mesh programs; every
// instance of the frame in one buffer; then the solid batches.
void RenderSystem::drawOpaque(Frame& f) {
    f.scaled = f.view != f.size && bindSceneTarget(f.view);
    if (f.scaled) {
        glViewport(0, 0, f.view.x, f.view.y);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (int t = 0; t < 4; ++t) {
        const GLuint p = t == 0   ? solidProgram_
                         : t == 1 ? meshProgram_
                         : t == 2 ? glowProgram_
                                  : paneProgram_;
        glUseProgram(p);
        glUniformMatrix4fv(loc(p, "uViewProj"), 1, GL_FALSE, glm::value_ptr(f.viewProj));
        glUniform3fv(loc(p, "uLightDir"), 1, glm::value_ptr(f.lightDir));
        glUniform3fv(loc(p, "uLightColor"), 1, glm::value_ptr(f.lightColor));
        glUniform3fv(loc(p, "uAmbient"), 1, glm::value_ptr(f.ambient));
        glUniform3f(loc(p, "uFogColor"), f.clear.r, f.clear.g, f.clear.b);
        glUniform2f(loc(p, "uFog"), f.atm.fogStart, f.atm.fogEnd);
        f.programs[t] = {p,
                         loc(p, "uColor"),
                         loc(p, "uOffset"),
                         loc(p, "uEmissionStrength"),
                         loc(p, "uEmissionTint"),
                         loc(p, "uTile"),
                         loc(p, "uPanes"),
                         loc(p, "uPaneColor")};
    }
    f.current = 0;

    instanceData_.resize(items_.size() * 25);
    for (std::size_t i = 0; i < items_.size(); ++i) {
        float* d = &instanceData_[i * 25];
        const glm::mat4& m = items_[i].model;
        std::copy(glm::value_ptr(m), glm::value_ptr(m) + 16, d);
        const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(m)));
        std::copy(glm::value_ptr(n), glm::value_ptr(n) + 9, d + 16);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const std::size_t bytes = instanceData_.size() * sizeof(float);
    if (bytes > instanceCapacity_) {
        instanceCapacity_ = std::max<std::size_t>(bytes * 2, 64 * 1024);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instanceData_.data());

    // The cache's textures are shared with the UI, which clamps them: the 3D pass repeats them.
    glBindSampler(0, sampler_);
    glBindSampler(1, sampler_);
    // Every mesh is closed or seen from one side only, so faces turned away are never seen; the view's
    // mirrored Z turns the meshes' counter-clockwise fronts clockwise on screen.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    f.next = drawBatches(f, 0, false);
}

// From item `i` on, the batches while they are transparent (or not): their material's program,
// textures and uniforms, then one instanced draw each. Returns the first item not drawn.
std::size_t RenderSystem::drawBatches(Frame& f, std::size_t i, bool transparent) {
    while (i < items_.size() && ((items_[i].key >> 63) != 0) == transparent) {
        std::size_t j = i + 1;
        while (j < items_.size() && items_[j].key == items_[i].key) ++j;
        const Item& it = items_[i];
        const Material* m = it.material;
        const Texture* mainTex = m ? m->mainTexture() : nullptr;
        const Texture* emission = m ? m->getTexture("_EmissionMap") : nullptr;
        const bool mainImage = mainTex && !mainTex->file().empty();
        const bool emissionImage = emission && !emission->file().empty();
        // Panes go on a solid colour: they take the place of a main picture.
        const bool panes = m && m->hasPanes() && !mainImage && !emissionImage;
        const BatchUniforms& u = f.programs[panes ? 3 : emissionImage ? 2 : mainImage ? 1 : 0];
        if (u.program != f.current) glUseProgram(f.current = u.program);
        if (mainImage || emissionImage) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, mainImage ? texture(mainTex) : whiteTexture_);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, emissionImage ? texture(emission) : whiteTexture_);
        }
        // Solid-colour textures tint instead of sampling, so a script changing their colour shows at once.
        glm::vec4 color = m ? m->color() : glm::vec4(1);
        if (mainTex && !mainImage) color *= mainTex->color();
        const glm::vec3 glow = emission && !emissionImage ? glm::vec3(emission->color()) : glm::vec3(1);
        glUniform3fv(u.emissionTint, 1, glm::value_ptr(glow));
        glUniform1f(u.emission, emission ? kEmissionStrength : 0.0f);
        glUniform4fv(u.color, 1, glm::value_ptr(color));
        const glm::vec2 off = m ? m->mainTextureOffset() : glm::vec2(0);
        glUniform2f(u.offset, off.x, off.y);
        const glm::vec2 tile = m ? m->tile() : glm::vec2(0);
        glUniform2f(u.tile, tile.x, tile.y);
        if (panes) {
            glUniform4fv(u.panes, 1, glm::value_ptr(m->panes()));
            glUniform4fv(u.paneColor, 1, glm::value_ptr(m->paneColor()));
        }
        glBindVertexArray(it.mesh->vao);
        // Point the instance attributes at this batch's range.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        constexpr GLsizei stride = 25 * sizeof(float);
        for (int a = 0; a < 7; ++a) {
            const int offset = a < 4 ? a * 4 : 16 + (a - 4) * 3;
            glVertexAttribPointer(
                static_cast<GLuint>(3 + a), a < 4 ? 4 : 3, GL_FLOAT, GL_FALSE, stride,
                reinterpret_cast<void*>((i * 25 + static_cast<std::size_t>(offset)) * sizeof(float)));
        }
        glDrawElementsInstanced(GL_TRIANGLES, it.mesh->count, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(j - i));
        ++stats_.batches;
        i = j;
    }
    return i;
}

// The blended batches over the solid ones, the rain or snow, and the scale-up of a smaller target.
void RenderSystem::drawTransparent(Frame& f) {
    if (f.next < items_.size()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        f.next = drawBatches(f, f.next, true);
    }
    glBindVertexArray(0);
    glBindSampler(0, 0);
    glBindSampler(1, 0);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    drawWeather(f);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);

    if (f.scaled) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, f.view.x, f.view.y, 0, 0, f.size.x, f.size.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, f.size.x, f.size.y);
    }
}

void RenderSystem::drawWeather(const Frame& f) {
    if (!f.weather || f.atm.particles <= 0) return;
    const bool snow = f.weather->kind() == WeatherKind::Snow;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    gl::enableProgramPointSize();
    glUseProgram(particleProgram_);
    glUniformMatrix4fv(loc(particleProgram_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(f.viewProj));
    glUniform3fv(loc(particleProgram_, "uCenter"), 1, glm::value_ptr(f.camPos));
    glUniform3f(loc(particleProgram_, "uBox"), 40, 24, 40);
    glUniform1f(loc(particleProgram_, "uTime"), static_cast<float>(std::fmod(world_.clock().now(), 3600.0)));
    glUniform1f(loc(particleProgram_, "uSpeed"), snow ? 1.6f : 16.0f);
    glUniform1f(loc(particleProgram_, "uStreak"), 0.7f);
    glUniform1i(loc(particleProgram_, "uSnow"), snow ? 1 : 0);
    glUniform1f(loc(particleProgram_, "uPointSize"), std::max(2.0f, static_cast<float>(f.view.y) / 240.0f));
    if (snow)
        glUniform4f(loc(particleProgram_, "uColor"), 1, 1, 1, 0.9f);
    else
        glUniform4f(loc(particleProgram_, "uColor"), 0.75f, 0.8f, 0.9f, 0.45f);
    glBindVertexArray(particleVao_);
    glDrawArrays(snow ? GL_POINTS : GL_LINES, 0, snow ? f.atm.particles : f.atm.particles * 2);
    glBindVertexArray(0);
    stats_.particles = f.atm.particles;
}

bool RenderSystem::bindSceneTarget(glm::ivec2 view) {
    if (sceneFbo_ == 0) {
        glGenFramebuffers(1, &sceneFbo_);
        glGenRenderbuffers(2, sceneBuffers_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    if (view != sceneSize_) {
        glBindRenderbuffer(GL_RENDERBUFFER, sceneBuffers_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, view.x, view.y);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneBuffers_[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, view.x, view.y);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneBuffers_[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneBuffers_[1]);
        sceneSize_ = view;
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
    // Without a target the world draws at full size, as on the high level.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return false;
}

std::vector<std::uint8_t> RenderSystem::capture(glm::ivec2& size) {
    size = Input::screenSize();
    draw(size);
    glFinish();
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // OpenGL's rows start at the bottom.
    const std::size_t row = static_cast<std::size_t>(size.x) * 4;
    std::vector<std::uint8_t> tmp(row);
    for (int y = 0; y < size.y / 2; ++y) {
        auto* a = px.data() + static_cast<std::size_t>(y) * row;
        auto* b = px.data() + static_cast<std::size_t>(size.y - 1 - y) * row;
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
    for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    return px;
}

bool RenderSystem::screenshot(const std::filesystem::path& file, std::string& error) {
    glm::ivec2 size;
    std::vector<std::uint8_t> px = capture(size);
    if (size.x <= 0 || size.y <= 0) {
        error = "the window has no size";
        return false;
    }
    return writePng(file, size.x, size.y, px.data(), error);
}

bool RenderSystem::writePng(const std::filesystem::path& file, int width, int height,
                            const std::uint8_t* rgba, std::string& error) {
    std::vector<unsigned char> png;
    auto append = [](void* to, void* data, int size) {
        auto* bytes = static_cast<unsigned char*>(data);
        static_cast<std::vector<unsigned char>*>(to)->insert(
            static_cast<std::vector<unsigned char>*>(to)->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(append, &png, width, height, 4, rgba, width * 4)) {
        error = "cannot make a PNG of " + std::to_string(width) + "x" + std::to_string(height) + " pixels";
        return false;
    }
    auto failed = [&](const char* what, int fd) {
        error = std::string("cannot ") + what + " " + file.string() + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        // A cut PNG would pass for a picture; one that is not a regular file (a device) is left alone.
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) std::filesystem::remove(file, ec);
        return false;
    };
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return failed("open", -1);
    for (std::size_t done = 0; done < png.size();) {
        const ssize_t n = ::write(fd, png.data() + done, png.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return failed("write", fd);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) return failed("write", fd);
    if (::close(fd) != 0) return failed("write", -1);
    return true;
}

}  // namespace kb
