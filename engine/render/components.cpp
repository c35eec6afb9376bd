/*
 * Gives the render components their scene fields, the JSON form of a mesh name and the short state
 * each reports. registerRenderTypes enters the types by name, and each describe ties JSON keys to
 * members. A mesh read from JSON goes through MeshSourceJson, which turns away bare words that are
 * no primitive. activeCamera searches the world anew on each call, so no choice of camera is kept
 * here.
 */
#include "engine/render/components.hpp"

#include "engine/core/field_json.hpp"
#include "engine/core/world.hpp"

namespace kb {

namespace {

// The check goes by name, not by T: a name that is already registered keeps its first type.
template <class T>
void registerOnce(const char* name) {
    // Registering again would free the type info that live components point at.
    if (!TypeRegistry::get().find(name)) registerType<T>(name);
}

}  // namespace

// Compares whole names with case, so "Box" is no primitive.
bool MeshSource::isPrimitive() const {
    for (const char* p : kPrimitiveMeshes)
        if (name == p) return true;
    return false;
}

namespace {
struct MeshSourceJson {
    static bool fromJson(const json& j, MeshSource& out, BindContext& ctx);
    static json toJson(const MeshSource& m) { return m.name; }
};
}  // namespace

const FieldCodec& FieldTraits<MeshSource>::codec() {
    return codecOf<MeshSource, MeshSourceJson>();
}

bool MeshSourceJson::fromJson(const json& j, MeshSource& out, BindContext& ctx) {
    std::string list;
    for (const char* p : kPrimitiveMeshes) list += std::string(list.empty() ? "" : ", ") + p;
    if (!j.is_string()) {
        ctx.error("expected a mesh: a primitive (" + list + ") or a model file path");
        return false;
    }
    MeshSource m{j.get<std::string>()};
    // "bxo" fails both tests and is reported. "cars/van.glb" passes by its form alone; whether the
    // file exists is not looked at here.
    if (!m.isPrimitive() && !m.isFile()) {
        ctx.error("no primitive mesh \"" + m.name + "\" (there are " + list +
                  "; a model file needs its path)");
        return false;
    }
    // Assigned last, so a refused value leaves out as it was.
    out = std::move(m);
    return true;
}

// ---- MeshRenderer -----------------------------------------------------------------------------------

void MeshRenderer::describe(Describer<MeshRenderer>& d) {
    d.field("mesh", &MeshRenderer::mesh_);
    d.field("material", &MeshRenderer::material_);
    d.field("materials", &MeshRenderer::materials_);
}

Material* MeshRenderer::material() const {
    if (material_) return material_;
    return materials_.empty() ? nullptr : materials_.front();
}

void MeshRenderer::setMaterial(Material* m) {
    material_ = m;
    // Keeps the list in step: {a, b} becomes {c, b} after setting c. Without this, setting null
    // would make material() fall back to the old first entry.
    if (!materials_.empty()) materials_.front() = m;
}

nlohmann::json MeshRenderer::state() const {
    return {{"mesh", mesh_.name}, {"material", assetJson(material())}};
}

// ---- Camera -----------------------------------------------------------------------------------------

void Camera::describe(Describer<Camera>& d) {
    d.field("depth", &Camera::depth_);
    d.field("fov", &Camera::fov_);
    d.field("near", &Camera::near_);
    d.field("far", &Camera::far_);
    d.field("clearColor", &Camera::clearColor_);
    d.field("fog", &Camera::fog_);
}

void Camera::setClipPlanes(float nearPlane, float farPlane) {
    near_ = nearPlane;
    far_ = farPlane;
}

nlohmann::json Camera::state() const {
    return {{"depth", depth_}};
}

Camera* activeCamera(World& w) {
    // Depths 0, 5, 5 in creation order pick the second camera. The null test lets the first active
    // camera in whatever its depth, so a lone one at -1 still wins.
    Camera* best = nullptr;
    // componentsOf keeps creation order, so a strict comparison leaves ties to the first.
    for (Camera* c : w.componentsOf<Camera>())
        if (c->isActiveAndEnabled() && (!best || c->depth() > best->depth())) best = c;
    return best;
}

// ---- Light, ParticleEmitter -------------------------------------------------------------------------

void Light::describe(Describer<Light>& d) {
    d.field("kind", &Light::kind_);
    d.field("color", &Light::color_);
    d.field("intensity", &Light::intensity_);
}

nlohmann::json Light::state() const {
    return {{"kind", toJson(kind_)}, {"intensity", intensity_}};
}

void ParticleEmitter::describe(Describer<ParticleEmitter>& d) {
    d.field("kind", &ParticleEmitter::kind_);
    d.field("rate", &ParticleEmitter::rate_);
}

nlohmann::json ParticleEmitter::state() const {
    return {{"kind", toJson(kind_)}, {"rate", rate_}};
}

void registerRenderTypes() {
    registerOnce<MeshRenderer>("MeshRenderer");
    registerOnce<Camera>("Camera");
    registerOnce<Light>("Light");
    registerOnce<ParticleEmitter>("ParticleEmitter");
}

}  // namespace kb
