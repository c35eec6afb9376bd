#pragma once
// The OpenGL 3.3 core forward renderer: draws the world's meshes with their materials from the active
// camera, lit by its directional and ambient lights, in fog, with rain or snow, then the UI pass.
// Created by the app in windowed runs only (it needs a current GL context); it draws in lateFrame.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/world.hpp"

namespace kb {

namespace gl {
class TextureCache;
}
class Camera;
class Material;
class MeshRenderer;
class ParticleEmitter;
class Texture;

class RenderSystem : public System {
public:
    explicit RenderSystem(World& world);
    ~RenderSystem() override;

    // Texture and model files are named relative to this folder.
    void setAssetsDir(std::filesystem::path dir) { assetsDir_ = std::move(dir); }
    // Drawn after the 3D view, in window pixels (the UI).
    void setUiPass(std::function<void(glm::ivec2 size)> pass) { uiPass_ = std::move(pass); }
    // Skipped frames (the window is minimised) draw nothing.
    void setEnabled(bool on) { enabled_ = on; }

    SystemPhase phase() const override { return SystemPhase::Render; }
    void lateFrame() override;
    // Draws the current state into the back buffer at `size` pixels.
    void draw(glm::ivec2 size);
    // Draws the current state and writes it as a PNG. False with `error` when it cannot be written.
    bool screenshot(const std::filesystem::path& file, std::string& error);
    // Writes RGBA rows (top row first) as a PNG, checking every write and the close: false with
    // `error` naming the file and the reason ("No space left on device"), and no cut file left.
    static bool writePng(const std::filesystem::path& file, int width, int height, const std::uint8_t* rgba,
                         std::string& error);
    // The current state as RGBA rows, top row first (tests sample it).
    std::vector<std::uint8_t> capture(glm::ivec2& size);

    // What the last frame drew, for tests and the benchmark.
    struct Stats {
        int objects = 0;  // mesh renderers seen
        int drawn = 0;    // after culling
        int batches = 0;  // draw calls for meshes
        int particles = 0;
    };
    const Stats& stats() const { return stats_; }

    // Fog, draw distance, detail and resolution for a camera's far plane, graphics quality (0..2) and
    // weather. Lower quality draws less far (the fog closes in with it), fewer raindrops, fewer small
    // parts and fewer pixels (scaled up under the full-size UI).
    struct Atmosphere {
        float farPlane;
        float fogStart, fogEnd;
        int particles;      // for an emitter's rate
        float minPixels;    // a solid part smaller on screen than this is left out
        float minBlended;   // and a blended one (soft shadows, glass)
        float renderScale;  // of the window's width and height that the world is drawn at
    };
    static Atmosphere atmosphere(float cameraFar, int quality, bool raining, float emitterRate);

    // The camera's view-projection for a window of `size` pixels and a draw distance.
    static glm::mat4 viewProjection(const Camera& camera, glm::ivec2 size, float farPlane);
    // Where a world point lands in the window (pixels, origin top left); nullopt behind the camera.
    static std::optional<glm::vec2> worldToScreen(const Camera& camera, glm::ivec2 size, glm::vec3 point);

private:
    struct GpuMesh;
    struct Batch;
    // A mesh program and its batch uniforms.
    struct BatchUniforms {
        unsigned program = 0;
        int color = -1, offset = -1, emission = -1, emissionTint = -1, tile = -1, panes = -1, paneColor = -1;
    };
    // What one frame's steps hand on to the next.
    struct Frame {
        glm::ivec2 size{0}, view{0};  // the window's and the world's pixels
        Camera* cam = nullptr;
        ParticleEmitter* weather = nullptr;
        glm::vec4 clear{0, 0, 0, 1};
        glm::vec3 lightDir{0}, lightColor{0}, ambient{0}, camPos{0};
        Atmosphere atm{};
        glm::mat4 viewProj{1};
        bool scaled = false;  // drawn into the smaller target
        BatchUniforms programs[4];
        unsigned current = 0;  // the program in use
        std::size_t next = 0;  // the first item not drawn yet
    };
    // A frame's steps, each timed in the world's frame times as "render.<step>".
    void gather(Frame& f);
    void cull(Frame& f);
    void sortItems();
    void drawOpaque(Frame& f);
    void drawTransparent(Frame& f);
    std::size_t drawBatches(Frame& f, std::size_t from, bool transparent);
    void drawWeather(const Frame& f);
    GpuMesh* mesh(const std::string& name);
    unsigned texture(const Texture* t);
    void refreshRenderers();
    void setupGl();
    // The lower-resolution target the world draws into below the high level; false when it cannot be made.
    bool bindSceneTarget(glm::ivec2 view);

    World& world_;
    std::filesystem::path assetsDir_;
    std::function<void(glm::ivec2)> uiPass_;
    bool enabled_ = true;
    bool glReady_ = false;
    Stats stats_;

    // Meshes with an image main texture, with an image emission map too, solid-coloured ones and
    // solid ones with window panes.
    unsigned meshProgram_ = 0, glowProgram_ = 0, solidProgram_ = 0, paneProgram_ = 0, particleProgram_ = 0;
    unsigned instanceVbo_ = 0, particleVao_ = 0;
    unsigned whiteTexture_ = 0;
    unsigned sampler_ = 0;
    unsigned sceneFbo_ = 0, sceneBuffers_[2] = {0, 0};
    glm::ivec2 sceneSize_{0};
    std::size_t instanceCapacity_ = 0;
    std::map<std::string, std::unique_ptr<GpuMesh>> meshes_;
    std::shared_ptr<gl::TextureCache> textures_;  // shared with the UI pass

    // Mesh renderers by handle, refreshed when the world's objects change.
    std::vector<RawHandle> renderers_;
    std::size_t seenObjects_ = 0;
    std::uint64_t seenLoads_ = ~0ull;
    std::uint64_t seenFrame_ = 0;

    struct Item {
        std::uint64_t key;
        GpuMesh* mesh;
        Material* material;
        glm::mat4 model;
        float distance;  // from the camera to the object's centre
        float batch;     // where its batch draws: nearest first for solid ones, farthest first else
    };
    std::vector<Item> items_;
    std::unordered_map<std::uint64_t, float> batchOrder_;  // per batch key, for the sort
    std::vector<float> instanceData_;
};

}  // namespace kb
