#pragma once
// A throwaway assets folder per test, the small component types the scene tests bind, and the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/core/meta.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/scene/scene_loader.hpp"
#include "tests/support/engine_guards.hpp"
#include "tests/support/temp_dir.hpp"

namespace kb::scenetest {

namespace fs = std::filesystem;

struct Marker : Component {
    int id = 0;
    static void describe(Describer<Marker>& d) { d.field("id", &Marker::id); }
};

struct Probe : Behaviour {
    int count = 0;
    float speed = 0;
    std::string label;
    bool flag = false;
    glm::vec3 offset{0};
    ObjectRef target;
    std::vector<ObjectRef> targets;
    Ref<Marker> marker;
    static inline int shared = 0;   // class-wide
    static inline int created = 0;  // created hooks run, to see whether a scene started
    void onCreated() override { ++created; }
    static void describe(Describer<Probe>& d) {
        d.field("count", &Probe::count);
        d.field("speed", &Probe::speed);
        d.field("label", &Probe::label);
        d.field("flag", &Probe::flag);
        d.field("offset", &Probe::offset);
        d.field("target", &Probe::target);
        d.field("targets", &Probe::targets);
        d.field("marker", &Probe::marker);
        d.staticField("shared", &Probe::shared);
    }
};

inline void registerTestTypes() {
    static const bool once = [] {
        registerType<Marker>("TestMarker");
        registerType<Probe>("TestProbe");
        return true;
    }();
    (void)once;
}

class SceneFiles : public testing::Test {
protected:
    void SetUp() override {
        registerTestTypes();
        cursor_ = Log::total();
    }

    void write(const std::string& rel, const std::string& text) {
        fs::create_directories((dir_ / rel).parent_path());
        std::ofstream(dir_ / rel) << text;
    }
    void writeAll(const std::map<std::string, std::string>& files) {
        for (const auto& [rel, text] : files) write(rel, text);
    }
    // Scene files with these names, in this order, as the scene list.
    void sceneList(const std::vector<std::string>& names) {
        std::string list = "{\"scenes\": [";
        for (std::size_t i = 0; i < names.size(); ++i) list += (i ? ", \"" : "\"") + names[i] + "\"";
        write("scenes/scene-list.json", list + "]}");
    }
    // The world gets the loader, with a scene list of just "Main" when none was written.
    std::shared_ptr<SceneLoader> install(World& world) {
        if (!fs::exists(dir_ / "scenes/scene-list.json")) sceneList({"Main"});
        auto loader = std::make_shared<SceneLoader>(dir_);
        installSceneLoader(world, loader);
        return loader;
    }
    // "{dir}" stands for the assets folder in expected error lines.
    std::string expand(std::string s) const {
        for (std::size_t at; (at = s.find("{dir}")) != std::string::npos;)
            s.replace(at, 5, dir_.generic_string());
        return s;
    }
    std::vector<std::string> loggedErrors() {
        std::vector<std::string> out;
        for (LogLine& l : Log::takeSince(cursor_))
            if (l.level == LogLevel::Error) out.push_back(std::move(l.text));
        return out;
    }

    test::QuietLog quietLog_;
    const test::TempDir tmp_{"kb-scene"};
    const fs::path dir_ = tmp_.path();
    std::size_t cursor_ = 0;
};

}  // namespace kb::scenetest
