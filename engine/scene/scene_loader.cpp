/*
 * Reads the scene list and builds scenes from JSON files under one assets folder, parsing them
 * through a shared cache. loadSceneList has to succeed first, because a scene is picked by its
 * index in the world's list. build and check both go through buildScene, which gathers errors in a
 * vector and commits to the world only when it added none and a real build was asked for.
 * installSceneLoader ties a loader to a world as its scene builder.
 */
#include "engine/scene/scene_loader.hpp"

#include <algorithm>

#include "engine/platform/log.hpp"
#include "engine/scene/scene_build.hpp"

namespace kb {

using nlohmann::json;

SceneLoader::SceneLoader(std::filesystem::path assetsDir) : dir_(std::move(assetsDir)) {}

std::filesystem::path SceneLoader::sceneFile(const std::string& name) const {
    return dir_ / "scenes" / (name + ".json");
}

std::filesystem::path SceneLoader::prefabFile(const std::string& name) const {
    return dir_ / "prefabs" / (name + ".json");
}

bool SceneLoader::loadSceneList(World& world, std::vector<std::string>& errors) {
    const std::filesystem::path path = dir_ / "scenes" / "scene-list.json";
    const std::string shown = path.generic_string();
    const JsonFile& f = cache_.get(path);
    if (!f.doc) {
        errors.insert(errors.end(), f.errors.begin(), f.errors.end());
        return false;
    }
    // The caller's vector may already hold errors, so success means it did not grow during this
    // call, not that it is empty.
    const std::size_t before = errors.size();
    auto fail = [&](const std::string& ptr, const std::string& reason) {
        errors.push_back(shown + (ptr.empty() ? "" : ":" + ptr) + ": " + reason);
    };
    const json& doc = *f.doc;
    std::vector<std::string> names;
    if (!doc.is_object()) {
        fail("", "expected an object with \"scenes\"");
        return false;
    }
    for (const auto& [key, v] : doc.items())
        if (key != "scenes") fail(pointerTo("", key), "unknown key \"" + key + "\"");
    auto scenes = doc.find("scenes");
    if (scenes == doc.end()) {
        fail("", "the scene list needs \"scenes\"");
    } else if (!scenes->is_array() || scenes->empty()) {
        fail("/scenes", "expected an array of scene names, the start scene first");
    } else {
        // A bad entry is skipped rather than ending the loop, so one pass reports them all, each
        // by its position in the file.
        for (std::size_t i = 0; i < scenes->size(); ++i) {
            const json& n = (*scenes)[i];
            const std::string ptr = "/scenes/" + std::to_string(i);
            if (!n.is_string() || n.get_ref<const std::string&>().empty()) {
                fail(ptr, "expected a scene name (text)");
                continue;
            }
            const std::string name = n.get<std::string>();
            // The name becomes part of a path in sceneFile: "../x" would give scenes/../x.json,
            // outside the folder.
            if (name.find_first_of("/\\") != std::string::npos || name == "." || name == "..") {
                fail(ptr, "\"" + name + "\" is not a file name in scenes/");
                continue;
            }
            if (std::find(names.begin(), names.end(), name) != names.end()) {
                fail(ptr, "\"" + name + "\" is listed twice");
                continue;
            }
            names.push_back(name);
        }
    }
    if (errors.size() != before) return false;
    // All or nothing: one bad entry leaves both lists as they were. The copy must come before the
    // move below, which empties names.
    sceneNames_ = names;
    world.setSceneList(std::move(names));
    return true;
}

bool SceneLoader::buildScene(World& world, int index, bool checkOnly, std::vector<std::string>& errors) {
    const auto& list = world.sceneList();
    if (index < 0 || index >= static_cast<int>(list.size())) {
        errors.push_back("no scene at index " + std::to_string(index) + " in the scene list");
        return false;
    }
    const std::filesystem::path path = sceneFile(list[index]);
    const JsonFile& f = cache_.get(path);
    if (!f.doc) {
        errors.insert(errors.end(), f.errors.begin(), f.errors.end());
        return false;
    }
    // Holding a share of the document keeps it alive through the build, whatever the cache does
    // while SceneBuild uses it too.
    std::shared_ptr<const json> doc = f.doc;
    const std::size_t before = errors.size();

    world.beginBuild(index);
    SceneBuild b(world, cache_, dir_ / "prefabs", errors);
    b.makeObjects(path.generic_string(), *doc);
    b.bindFields();
    b.bindStatics();
    const bool ok = errors.size() == before;
    if (ok && !checkOnly) {
        world.commitBuild();
        return true;
    }
    // Reached after errors and also after a clean check, which returns true here with nothing
    // committed. A committed build skips restoreStatics, so its static values stay.
    world.abortBuild();
    b.restoreStatics();
    return ok;
}

bool SceneLoader::build(World& world, int index) {
    lastErrors_.clear();
    if (buildScene(world, index, false, lastErrors_)) return true;
    for (const std::string& e : lastErrors_) Log::error(e);
    const auto& list = world.sceneList();
    // An index outside the list has no name to show, so the log line then carries only the number.
    std::string name = index >= 0 && index < static_cast<int>(list.size()) ? "\"" + list[index] + "\"" : "";
    Log::error("scene " + name + " (index " + std::to_string(index) + ") not loaded: " +
               std::to_string(lastErrors_.size()) + (lastErrors_.size() == 1 ? " error" : " errors"));
    return false;
}

std::vector<std::string> SceneLoader::check(const std::filesystem::path& assetsDir) {
    std::vector<std::string> errors;
    SceneLoader loader(assetsDir);
    World scratch;
    if (!loader.loadSceneList(scratch, errors)) return errors;
    // The result is ignored on purpose: asset errors are already in the vector, and the scenes are
    // still checked.
    loader.loadAssets(scratch, errors);
    for (int i = 0; i < static_cast<int>(loader.sceneNames().size()); ++i)
        loader.buildScene(scratch, i, true, errors);
    return errors;
}

void installSceneLoader(World& world, std::shared_ptr<SceneLoader> loader) {
    if (loader->sceneNames().empty()) {
        std::vector<std::string> errors;
        if (!loader->loadSceneList(world, errors))
            for (const std::string& e : errors) Log::error(e);
    }
    world.setSceneList(loader->sceneNames());
    // The lambda holds a shared_ptr copy, so the loader lives at least as long as the builder
    // does.
    world.setSceneBuilder([loader](World& w, int index) { return loader->build(w, index); });
}

}  // namespace kb
