// Start-up and the music that lives across scenes: the splash's five seconds and the single-music rule.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "game/missions/register.hpp"
#include "game/state/music.hpp"
#include "game/state/splash.hpp"
#include "tests/support/engine_guards.hpp"

namespace kb::game {
namespace {

// A world whose scenes are built by small functions, and which notes every load and its frame.
struct FlowWorld {
    kb::test::QuietLog quietLog;
    World w;
    std::map<int, std::function<void(World&)>> scenes;
    std::vector<std::pair<int, std::uint64_t>> loads;

    FlowWorld() {
        registerGameTypes();
        w.clock().setFixedFrameStep(1.0 / 60);
        w.setSceneList({"Start", "MainMenu", "Level_selection", "GamePlay", "Snow"});
        w.setSceneBuilder([this](World& world, int index) {
            loads.emplace_back(index, world.clock().frame());
            world.beginBuild(index);
            if (auto it = scenes.find(index); it != scenes.end()) it->second(world);
            world.commitBuild();
            return true;
        });
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) w.frame(0);
    }
};

void addMusic(World& w, const std::string& name) {
    Object* o = w.createObject(name);
    o->setTag("audio");
    w.addComponent<AudioSource>(o);
    w.addComponent<DoNotDestroyMusic>(o);
}

TEST(Splash, LoadsTheMainMenuFiveSecondsAfterTheStartSceneStarts) {
    FlowWorld fw;
    fw.scenes[0] = [](World& w) { w.addComponent<splash>(w.createObject("Splash")); };
    fw.w.loadSceneNow(0);
    fw.frames(400);
    // Started in frame 1; 300 frames of 1/60 s later the load is requested and done at that frame's end.
    const std::vector<std::pair<int, std::uint64_t>> expected = {{0, 0}, {1, 301}};
    EXPECT_EQ(fw.loads, expected);
    EXPECT_EQ(fw.w.activeSceneName(), "MainMenu");
}

TEST(SingleMusic, OneMusicObjectLivesAcrossEveryLoad) {
    FlowWorld fw;
    fw.scenes[1] = [](World& w) { addMusic(w, "MenuMusic"); };
    fw.scenes[3] = [](World& w) { addMusic(w, "LevelMusic"); };
    fw.w.loadSceneNow(1);
    fw.frames(1);
    auto music = fw.w.findAllWithTag("audio");
    ASSERT_EQ(music.size(), 1u);
    ObjectRef first(music[0]);
    EXPECT_TRUE(first->persistent());

    fw.w.loadScene(2);  // a scene without music
    fw.frames(1);
    EXPECT_EQ(fw.w.findAllWithTag("audio"), std::vector<Object*>{first.get()});

    fw.w.loadScene(3);  // brings a second one
    fw.frames(1);
    EXPECT_EQ(fw.w.findAllWithTag("audio").size(), 1u) << "the other one is on its way out";
    fw.frames(1);
    std::size_t tagged = 0;
    for (Object* r : fw.w.roots()) tagged += r->compareTag("audio") ? 1 : 0;
    EXPECT_EQ(tagged, 1u);
    // The tag search lists the new scene's objects first, so the music already playing carries on.
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->persistent());
}

}  // namespace
}  // namespace kb::game
