// A player with a game controller and no pointer: the bus is driven into a city pick-up with the stick
// and the triggers (the autopilot decides where to steer, as a player's eyes would, and the test moves
// the controller for it), the engine starts with A, the on-screen controls step aside, and the pause
// panel opens with Start and closes with B.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "app/game_app.hpp"
#include "engine/platform/input.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/missions/autopilot.hpp"
#include "game/missions/gameplay003.hpp"
#include "game/state/level_selection.hpp"
#include "packages/vehicle/vehicle_controller.hpp"
#include "tests/support/offscreen_game.hpp"
#include "tests/support/virtual_pad.hpp"

namespace kb::app {
namespace {

class ControllerPlay : public test::OffscreenGameTest {
protected:
    // One frame. The autopilot's hands are on the arrow keys after a frame; they are taken off and
    // moved to the controller instead, the steering winding on as a thumb pushes the stick over.
    void frame() {
        const float left = Input::held(Key::Left) ? 1.0f : 0.0f,
                    right = Input::held(Key::Right) ? 1.0f : 0.0f;
        const bool up = Input::held(Key::Up), down = Input::held(Key::Down);
        if (driving_) {
            for (Key k : {Key::Left, Key::Right, Key::Up, Key::Down}) Input::setKey(k, false);
            const float want = right - left, rate = 1.0f / 60 * 2;
            stick_ += std::clamp(want - stick_, -rate, rate);
            pad_.axis(SDL_CONTROLLER_AXIS_LEFTX, stick_);
            pad_.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, up ? 1.0f : 0.0f);
            pad_.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, down ? 1.0f : 0.0f);
        }
        app_->frame();
    }
    void tap(SDL_GameControllerButton b) {
        pad_.button(b, true);
        frame();
        pad_.button(b, false);
        frame();
    }
    template <class Done>
    bool runUntil(Done done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) frame();
        return done();
    }

    test::VirtualPad pad_;
    bool driving_ = false;
    float stick_ = 0;
};

TEST_F(ControllerPlay, ACityPickUpDrivenWithAControllerAndThePausePanelWithItsButtons) {
    if (!pad_.plugged()) GTEST_SKIP() << "SDL cannot attach a virtual controller here: " << SDL_GetError();
    World& w = app_->world();
    game::Level_Selection::LevelNO = 5;  // a level without an intro, with a short way to its pick-up
    w.loadScene("GamePlay");
    ASSERT_TRUE(runUntil([&] { return w.activeSceneName() == "GamePlay"; }, 2));
    frame();
    auto controllers = w.componentsOf<game::Gameplay003>();
    ASSERT_EQ(controllers.size(), 1u);
    game::Gameplay003& g = *controllers[0];
    Object* bus = g.Player.get();
    auto* vehicle = bus->getComponent<VehicleController>();
    Object* steering = w.find("Canvas/Controls/Steering");
    ASSERT_NE(steering, nullptr);
    EXPECT_TRUE(steering->activeInHierarchy()) << "the on-screen steering before the controller is used";

    tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(vehicle->engineRunning) << "A presses the engine-start button";
    frame();
    EXPECT_FALSE(steering->activeInHierarchy()) << "the on-screen controls step aside for the controller";

    w.addComponent<game::Autopilot>(bus);
    driving_ = true;
    Object* controls = g.Controls.get();
    ASSERT_TRUE(runUntil([&] { return !controls->activeInHierarchy(); }, 180))
        << "the bus never reached the pick-up; it is at " << bus->position().x << ", " << bus->position().z;
    driving_ = false;
    ASSERT_TRUE(runUntil([&] { return controls->activeInHierarchy(); }, 60))
        << "the stop never gave the bus back";

    Object* pause = w.find("Canvas/PausePanel");
    ASSERT_NE(pause, nullptr);
    tap(SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(pause->activeInHierarchy()) << "Start pauses";
    EXPECT_EQ(w.clock().timeScale(), 0);
    tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // the focus shows on the panel, not the driving screen under it
    auto* ui = w.findSystem<UiSystem>();
    ASSERT_NE(ui->keyFocus(), nullptr);
    EXPECT_EQ(ui->keyFocus()->object()->path().rfind("Canvas/PausePanel/", 0), 0u)
        << ui->keyFocus()->object()->path();
    tap(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(pause->activeInHierarchy()) << "B goes back to the road";
    EXPECT_EQ(w.clock().timeScale(), 1);

    pad_.unplug();
    frame();
    frame();
    EXPECT_TRUE(steering->activeInHierarchy()) << "unplugged, the on-screen controls come back";
}

}  // namespace
}  // namespace kb::app
