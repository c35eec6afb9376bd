// A minimised window holds the game: no frame runs and no game time passes until it comes back, and
// the scripts hear of the pause and of the return.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "app/game_app.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/sdl_window.hpp"
#include "tests/support/offscreen_game.hpp"

namespace kb::app {
namespace {

class WindowPause : public test::OffscreenGameTest {
protected:
    static void push(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(id);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app_->frame();
    }
};

TEST_F(WindowPause, AMinimisedWindowHoldsTheGameUntilItIsBack) {
    World& w = app_->world();
    double now = 100;
    app_->window()->setClock([&now] { return now; });
    frames(10);
    const auto frame = w.clock().frame();
    const double time = w.clock().now();

    push(SDL_WINDOWEVENT_MINIMIZED);
    frames(10);
    EXPECT_FALSE(w.applicationPaused()) << "held, but not yet in the background";
    now += kb::WindowPause::kAwayGrace;
    frames(20);
    EXPECT_TRUE(w.applicationPaused());
    EXPECT_EQ(w.clock().frame(), frame) << "frames ran while minimised";
    EXPECT_EQ(w.clock().now(), time);

    push(SDL_WINDOWEVENT_RESTORED);
    frames(3);
    EXPECT_FALSE(w.applicationPaused());
    EXPECT_EQ(w.clock().frame(), frame + 3);
    EXPECT_NEAR(w.clock().now(), time + 3.0 / 60, 1e-6) << "the time away was made up for";
    app_->window()->setClock({});
}

TEST_F(WindowPause, AFocusChangeHoldsTheGameButIsNoTripToTheBackground) {
    // Alt-Tab onto another window for a minute, then back: held, but the scripts hear nothing, so
    // the ads manager has no return from the background to greet. A minimise for as long does.
    World& w = app_->world();
    double now = 100;
    app_->window()->setClock([&now] { return now; });
    frames(10);
    push(SDL_WINDOWEVENT_FOCUS_LOST);
    frames(2);
    now += 60;
    frames(5);
    EXPECT_TRUE(app_->window()->paused());
    EXPECT_FALSE(w.applicationPaused());
    push(SDL_WINDOWEVENT_FOCUS_GAINED);
    frames(30);
    EXPECT_FALSE(w.applicationPaused());

    push(SDL_WINDOWEVENT_MINIMIZED);
    frames(2);
    now += 60;
    frames(2);
    EXPECT_TRUE(w.applicationPaused());
    push(SDL_WINDOWEVENT_RESTORED);
    frames(3);
    EXPECT_FALSE(w.applicationPaused());
    app_->window()->setClock({});
}

}  // namespace
}  // namespace kb::app
