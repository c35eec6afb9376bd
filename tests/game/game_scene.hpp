#pragma once
// The whole game, headless, in a fresh data folder, with the real scene data: the base of the fixtures
// that play a mission scene as a player would.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>

#include "engine/physics/physics.hpp"
#include "tests/support/headless_game.hpp"

namespace kb::game::test {

// The two campaigns, for tests that run over every level of both.
enum class Campaign { City, Snow };

// A test's name for a campaign and a level: "CityLevel3".
inline std::string campaignLevelName(const testing::TestParamInfo<std::tuple<Campaign, int>>& i) {
    return std::string(std::get<0>(i.param) == Campaign::City ? "City" : "Snow") + "Level" +
           std::to_string(std::get<1>(i.param));
}

// Whether o is root or lies somewhere below it.
inline bool under(const Object* o, const Object* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

namespace fs = std::filesystem;

inline const fs::path kAssets = kb::test::gameAssets();

class GameScene : public testing::Test {
protected:
    void SetUp() override {
        game_ = std::make_unique<kb::test::HeadlessGame>();
        app_ = game_->app.get();
        ASSERT_TRUE(app_->start());
    }
    void TearDown() override { game_.reset(); }

    World& world() { return app_->world(); }

    // Loads the scene and runs its start hooks.
    void loadScene(const std::string& name) {
        const auto before = world().sceneLoads();
        world().loadScene(name);
        for (int i = 0; i < 10 && world().sceneLoads() == before; ++i) app_->frame();
        ASSERT_EQ(world().activeSceneName(), name);
        app_->frame();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app_->frame();
    }
    // Runs frames until `done` holds, at most `seconds` of game time at the normal step; whether it
    // came true.
    template <class Done>
    bool runUntil(Done done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            app_->frame();
        }
        return done();
    }
    // Whether something solid stands between the bus (from where the chase camera swings round it) and
    // the chase camera, or the camera is inside it: the player would not see the bus.
    bool chaseCameraBlocked(const Object& bus) {
        const Object* cam = world().find("rcc_cam");
        if (!cam || !cam->activeInHierarchy()) return false;
        const glm::vec3 pivot = bus.position() + glm::vec3(0, 3.5f, 0);
        RayHit hit;
        return world().system<PhysicsSystem>().raycast(pivot, cam->position(), hit, true,
                                                       bus.getComponent<RigidBody>());
    }
    // The bus drives into a marker, as the scripted checks place it.
    static void driveInto(Object* bus, const Object* marker) {
        bus->setPosition(marker->position());
        bus->setRotation(marker->rotation());
    }

    std::unique_ptr<kb::test::HeadlessGame> game_;
    app::GameApp* app_ = nullptr;
};

}  // namespace kb::game::test
