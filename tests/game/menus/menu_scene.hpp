#pragma once
// The whole game, headless, in a fresh data folder, on the main menu scene as the game builds it: the
// fixture of the profile and daily reward tests. The local clock is set by hand and moves with frames.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/core/world.hpp"
#include "engine/platform/clock.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/widgets.hpp"
#include "tests/support/headless_game.hpp"

namespace kb::game::test {

class MenuScene : public testing::Test {
protected:
    void SetUp() override {
        game_ = std::make_unique<kb::test::HeadlessGame>();
        app_ = game_->app.get();
        ASSERT_TRUE(app_->start());
        // A quarter past a whole second: a claim then never lands exactly on a second.
        LocalClock::time_point t;
        ASSERT_TRUE(LocalClock::parseIso("2026-12-29T10:00:00", t));
        LocalClock::set(t + std::chrono::milliseconds(250));
    }
    void TearDown() override { game_.reset(); }

    World& world() { return app_->world(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app_->frame();
    }
    void runFor(double s) { frames(static_cast<int>(s * 60 + 0.5)); }

    // Loads the main menu (the first time through the splash, as the game starts) and runs its start hooks.
    void open() {
        const auto before = world().sceneLoads();
        if (world().activeSceneName() == "MainMenu" || before > 1) world().loadScene("MainMenu");
        for (int i = 0;
             i < 600 && !(world().sceneLoads() > before && world().activeSceneName() == "MainMenu"); ++i)
            app_->frame();
        ASSERT_EQ(world().activeSceneName(), "MainMenu");
        app_->frame();  // start hooks
    }

    Object& at(const std::string& path) {
        Object* o = world().find(path);
        if (!o) ADD_FAILURE() << "no object " << path;
        return *o;
    }
    bool shown(const std::string& path) { return at(path).activeInHierarchy(); }
    template <class T>
    T& widget(const std::string& path) {
        T* w = at(path).getComponent<T>();
        if (!w) ADD_FAILURE() << path << " has no such widget";
        return *w;
    }
    std::string text(const std::string& path) { return widget<Label>(path).text(); }
    // Taps a button as a player would; whether it fired.
    bool press(const std::string& path) { return widget<Button>(path).press(); }

    // The log lines since the last call with this text.
    int logged(std::string_view what) {
        int n = 0;
        for (const LogLine& l : Log::takeSince(cursor_))
            if (l.text.find(what) != std::string::npos) ++n;
        return n;
    }
    void markLog() { Log::takeSince(cursor_); }

    std::unique_ptr<kb::test::HeadlessGame> game_;
    app::GameApp* app_ = nullptr;
    std::size_t cursor_ = Log::total();
};

}  // namespace kb::game::test
