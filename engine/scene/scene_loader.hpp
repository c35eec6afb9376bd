#pragma once
// Loads the game's data from the assets folder: the scene list, the assets and the scenes with their
// prefabs (docs/scene-format.md). Every error is collected with its file and JSON pointer; a scene with
// errors does not start and the old scene stays.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/scene/json_files.hpp"

namespace kb {

// What one scene may hold, prefab instances included, far above what the game's scenes need: a file
// past them is refused instead of being built (docs/scene-format.md).
inline constexpr int kMaxSceneObjects = 50000;
inline constexpr int kMaxSceneBodies = 1000;  // physics bodies and colliders
inline constexpr int kMaxObjectDepth = 100;   // a root object is at depth 1

class SceneLoader {
public:
    // assetsDir holds scenes/, prefabs/ and assets.json; errors name files under it as given here.
    explicit SceneLoader(std::filesystem::path assetsDir);

    // Reads scenes/scene-list.json and gives the world its scene list. Appends errors; false on any.
    bool loadSceneList(World& world, std::vector<std::string>& errors);
    // Reads assets.json (a missing file means no assets) into the world's assets. Appends errors; false
    // on any, having still added every asset that was well formed.
    bool loadAssets(World& world, std::vector<std::string>& errors);
    // Builds scene `index` of the world's scene list (usable as World::SceneBuilder). On errors it logs
    // each one, keeps them in lastErrors(), aborts the build and returns false.
    bool build(World& world, int index);
    // Loads the scene list, the assets and every scene into a scratch world without starting anything,
    // and returns all errors. Class-wide fields that the scenes set are put back afterwards.
    static std::vector<std::string> check(const std::filesystem::path& assetsDir);

    const std::vector<std::string>& lastErrors() const { return lastErrors_; }
    const std::vector<std::string>& sceneNames() const { return sceneNames_; }
    const std::filesystem::path& assetsDir() const { return dir_; }
    std::filesystem::path sceneFile(const std::string& name) const;
    std::filesystem::path prefabFile(const std::string& name) const;
    // Files are parsed once; a tool that edits them while the game runs drops the parsed copies.
    void clearCache() { cache_.clear(); }

private:
    bool buildScene(World& world, int index, bool checkOnly, std::vector<std::string>& errors);

    std::filesystem::path dir_;
    JsonCache cache_;
    std::vector<std::string> sceneNames_;
    std::vector<std::string> lastErrors_;
};

// Gives the world the loader's scene list (loading it first if needed, logging its errors) and makes the
// loader the world's scene builder.
void installSceneLoader(World& world, std::shared_ptr<SceneLoader> loader);

}  // namespace kb
