#pragma once
// What the renderer draws, as state: meshes with materials, cameras, lights and weather particles.
#include <array>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/meta.hpp"
#include "engine/core/shown_state.hpp"
#include "engine/render/material.hpp"

namespace kb {

class World;

// The generated meshes a scene can name instead of a model file.
inline constexpr std::array<const char*, 8> kPrimitiveMeshes = {"box",  "cylinder", "plane",  "capsule",
                                                                "quad", "arrow",    "sphere", "ball"};

// A mesh as a scene names it: a primitive, or the path of a model file (anything with '/' or '.').
// A bare word that is no primitive is a typo, and the scene load says so.
struct MeshSource {
    std::string name;
    bool isPrimitive() const;
    bool isFile() const { return name.find_first_of("/.") != std::string::npos; }
};

template <>
struct FieldTraits<MeshSource> {
    static constexpr bool plain = false;
    static const FieldCodec& codec();
};

enum class LightKind { Directional, Ambient };
inline const std::array<const char*, 2>& enumNames(LightKind) {
    static const std::array<const char*, 2> names = {"directional", "ambient"};
    return names;
}
template <>
struct FieldTraits<LightKind> : EnumFieldTraits<LightKind> {};

enum class WeatherKind { Rain, Snow };
inline const std::array<const char*, 2>& enumNames(WeatherKind) {
    static const std::array<const char*, 2> names = {"rain", "snow"};
    return names;
}
template <>
struct FieldTraits<WeatherKind> : EnumFieldTraits<WeatherKind> {};

class MeshRenderer : public Component, public Inspectable {
public:
    static void describe(Describer<MeshRenderer>& d);

    const std::string& mesh() const { return mesh_.name; }
    void setMesh(std::string m) { mesh_.name = std::move(m); }
    // The first material: "material" when set, else the first of "materials".
    Material* material() const;
    void setMaterial(Material* m);
    // One per submesh of a model; empty when the renderer has a single material.
    const std::vector<Material*>& materials() const { return materials_; }
    void setMaterials(std::vector<Material*> m) { materials_ = std::move(m); }

    nlohmann::json state() const override;  // {"mesh", "material"}

private:
    MeshSource mesh_;  // empty: nothing to draw
    Material* material_ = nullptr;
    std::vector<Material*> materials_;
};

class Camera : public Component, public Inspectable {
public:
    static void describe(Describer<Camera>& d);

    // Of the active cameras the deepest draws the view.
    float depth() const { return depth_; }
    void setDepth(float d) { depth_ = d; }
    float fov() const { return fov_; }  // vertical, degrees
    void setFov(float f) { fov_ = f; }
    float nearPlane() const { return near_; }
    float farPlane() const { return far_; }
    void setClipPlanes(float nearPlane, float farPlane);
    const glm::vec4& clearColor() const { return clearColor_; }
    void setClearColor(const glm::vec4& c) { clearColor_ = c; }
    // Off for a view from far above (a map): the fog, its culling and the falling rain or snow are left out.
    bool fog() const { return fog_; }
    void setFog(bool on) { fog_ = on; }

    nlohmann::json state() const override;  // {"depth"}

private:
    float depth_ = 0;
    float fov_ = 60;
    float near_ = 0.3f;
    float far_ = 1000;
    glm::vec4 clearColor_{0.19f, 0.30f, 0.47f, 1};
    bool fog_ = true;
};

// The camera that draws the view: of those active and enabled, the one of highest depth, and of equal
// depths the one created first. Null when there is none.
Camera* activeCamera(World& w);

// Directional light shines along its object's forward axis; ambient light lights everything evenly.
class Light : public Component, public Inspectable {
public:
    static void describe(Describer<Light>& d);

    LightKind kind() const { return kind_; }
    void setKind(LightKind k) { kind_ = k; }
    const glm::vec4& color() const { return color_; }
    void setColor(const glm::vec4& c) { color_ = c; }
    float intensity() const { return intensity_; }
    void setIntensity(float i) { intensity_ = i < 0 ? 0 : i; }

    nlohmann::json state() const override;

private:
    LightKind kind_ = LightKind::Directional;
    glm::vec4 color_{1};
    float intensity_ = 1;
};

// Rain or snow falling around its object; rate is particles per second.
class ParticleEmitter : public Component, public Inspectable {
public:
    static void describe(Describer<ParticleEmitter>& d);

    WeatherKind kind() const { return kind_; }
    void setKind(WeatherKind k) { kind_ = k; }
    float rate() const { return rate_; }
    void setRate(float r) { rate_ = r < 0 ? 0 : r; }

    nlohmann::json state() const override;

private:
    WeatherKind kind_ = WeatherKind::Rain;
    float rate_ = 200;
};

// Registers the render components under their scene names; safe to call more than once.
void registerRenderTypes();

}  // namespace kb
