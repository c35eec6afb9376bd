// When the window pauses the game (minimised, in the background, without focus for good) and when it
// takes typed text. The decision is checked on its own with a table of event sequences; the window
// on SDL's offscreen driver is checked for the wiring, with events pushed into SDL's queue and a
// clock of the test's own.
#include "engine/platform/sdl_window.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/input.hpp"
#include "tests/support/engine_guards.hpp"
#include "tests/support/offscreen_window.hpp"
#include "tests/support/virtual_pad.hpp"

namespace kb {
namespace {

using E = WindowPause::Event;

// Each step hands over its event, if it has one, and then asks for the pause at the same moment.
// Three conditions are tracked side by side: focus lost, minimised and in the background. The last
// two pause at once and focus only after kFocusGrace, and play resumes when none of them holds the
// game any longer.
TEST(WindowPauseTest, PausesForMinimiseAndBackgroundAtOnceAndForFocusOnlyAfterTheGraceTime) {
    constexpr double g = WindowPause::kFocusGrace;
    struct Step {
        std::optional<E> event;  // none: time passes
        // Absolute time on the test's own scale, not the time since the previous step.
        double at;
        bool paused;  // expected right after
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The grace time counts from the first loss not yet answered by a gain, and its end is
    // inclusive: lost at 10, paused at 10 + g. In the third case the second loss comes at 10 + 0.6
    // g, so at 10 + 1.5 g only 0.9 g has run and the game plays on. Minimising does not stop that
    // clock, which is why a restore at 20 still finds the focus loss of 10 expired. That case
    // needs kFocusGrace to be at most 10.
    const Case cases[] = {
        {"focus lost for good, then back",
         {{E::FocusLost, 10, false},
          {{}, 10 + g / 2, false},
          {{}, 10 + g, true},
          {E::FocusGained, 30, false}}},
        {"a flicker of focus does not pause",
         {{E::FocusLost, 10, false}, {E::FocusGained, 10 + g / 3, false}, {{}, 10 + 5 * g, false}}},
        {"each loss starts the grace time again",
         {{E::FocusLost, 10, false},
          {E::FocusGained, 10 + g / 2, false},
          {E::FocusLost, 10 + 0.6 * g, false},
          {{}, 10 + 1.5 * g, false},
          {{}, 10 + 1.6 * g, true}}},
        {"a repeated loss does not stretch it",
         {{E::FocusLost, 10, false}, {E::FocusLost, 10 + g / 2, false}, {{}, 10 + g, true}}},
        {"minimised pauses at once", {{E::Minimised, 10, true}, {E::Restored, 12, false}}},
        {"restored without focus stays paused until focus returns",
         {{E::FocusLost, 10, false},
          {E::Minimised, 10, true},
          {E::Restored, 20, true},
          {E::FocusGained, 21, false}}},
        {"focus back while still minimised does not resume",
         {{E::Minimised, 10, true},
          {E::FocusLost, 10, true},
          {E::FocusGained, 20, true},
          {E::Restored, 21, false}}},
        {"restored within the grace time plays on",
         {{E::FocusLost, 10, false},
          {E::Minimised, 10, true},
          {E::Restored, 10 + g / 2, false},
          {E::FocusGained, 10 + g / 2, false}}},
        {"the background pauses until the foreground, minimised or not",
         {{E::Background, 10, true},
          {E::Minimised, 11, true},
          {E::Foreground, 12, true},
          {E::Restored, 13, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowPause p;
        // A new WindowPause counts as shown and focused, so without any event it must not pause.
        EXPECT_FALSE(p.paused(0));
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            if (s.event) p.handle(*s.event, s.at);
            EXPECT_EQ(p.paused(s.at), s.paused) << "step " << i << " at " << s.at;
        }
    }
}

// Away is stricter than paused: losing focus never starts it, only a minimise or the background
// does, and it needs kAwayGrace to run out. Once it has begun, it ends only when the window is
// both in sight and focused.
TEST(WindowPauseTest, OnlyAWindowOutOfSightForTheGraceTimeIsInTheBackground) {
    constexpr double a = WindowPause::kAwayGrace, g = WindowPause::kFocusGrace;
    struct Step {
        std::optional<E> event;  // none: time passes
        double at;
        bool away;  // expected right after
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The clock for being away starts at the minimise: with focus lost at 10 and the window
    // minimised at 20, away begins at 20 + a, not at 10 + a. The case that expects away at 12
    // after a minimise at 10 holds only while kAwayGrace is at most 2.
    const Case cases[] = {
        {"focus lost for good is no trip to the background",
         {{E::FocusLost, 10, false},
          {{}, 10 + 2 * g, false},
          {{}, 100, false},
          {E::FocusGained, 101, false}}},
        {"minimised for the grace time, then back",
         {{E::Minimised, 10, false}, {{}, 10 + a / 2, false}, {{}, 10 + a, true}, {E::Restored, 30, false}}},
        {"a short minimise is no trip either",
         {{E::Minimised, 10, false}, {E::Restored, 10 + a / 2, false}, {{}, 10 + 2 * a, false}}},
        {"the focus loss before a minimise does not count as time away",
         {{E::FocusLost, 10, false}, {E::Minimised, 20, false}, {{}, 20 + a / 2, false}, {{}, 20 + a, true}}},
        {"back in sight but without focus is still away, focus brings it back",
         {{E::Minimised, 10, false},
          {E::FocusLost, 10, false},
          {{}, 12, true},
          {E::Restored, 13, true},
          {E::FocusGained, 14, false}}},
        {"a phone's background counts as a minimise",
         {{E::Background, 10, false}, {{}, 10 + a, true}, {E::Foreground, 20, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowPause p;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            if (s.event) p.handle(*s.event, s.at);
            EXPECT_EQ(p.away(s.at), s.away) << "step " << i << " at " << s.at;
        }
    }
}

// One offscreen window for the suite; its GL context keeps the software driver's allocations,
// which the leak checker is told to ignore while it lives. The window writes what it hears into the
// input, which each test starts and ends without.
class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The fixture's own quietLog_ exists only while a test runs, so opening the window needs
        // one of its own.
        test::QuietLog quiet;
        window_ = test::openOffscreenWindow("window test", 64, 64, openError_);
    }
    static void TearDownTestSuite() { test::closeOffscreenWindow(window_); }
    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no offscreen window: " << openError_;
        // The lambda reads now_ through the fixture, so a test moves time just by changing now_.
        // The window outlives the fixture, hence TearDown has to take this clock away again.
        window_->setClock([this] { return now_; });
        window_->pollEvents();  // whatever the driver said at start-up
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when SetUp has skipped, so the window can be null here.
        if (!window_) return;
        // Leave the window as the next test expects to find it: focused, shown, no text input.
        push(SDL_WINDOWEVENT_FOCUS_GAINED);
        push(SDL_WINDOWEVENT_RESTORED);
        // Pushing only queues the events; without this poll they would reach the next test.
        window_->pollEvents();
        window_->setTextInput(false);
        // Drops the lambda that holds this fixture's address before the fixture is destroyed.
        window_->setClock({});
    }

    // Only puts the event into SDL's queue; the window learns of it at the next pollEvents.
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on failure. A failed ASSERT leaves this helper but not the test that called it.
    static void push(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(id);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    // Static, because GoogleTest makes a new fixture object for each test while the window has to
    // last for the whole suite.
    static std::unique_ptr<Window> window_;
    static std::string openError_;
    test::QuietLog quietLog_;
    test::InputGuard input_;
    double now_ = 100;
};
std::unique_ptr<Window> WindowTest::window_;
std::string WindowTest::openError_;

// Events::paused carries a value only in the frame where the state changes, while paused() can be
// asked at any time. The loss is noted at 100; half a grace time later nothing happens, and at one
// and a half the pause comes from the clock alone.
TEST_F(WindowTest, FocusLostForGoodPausesOnALaterFrameAndFocusResumes) {
    push(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(window_->pollEvents().paused, std::nullopt);
    now_ += WindowPause::kFocusGrace / 2;
    EXPECT_EQ(window_->pollEvents().paused, std::nullopt);
    EXPECT_FALSE(window_->paused());
    now_ += WindowPause::kFocusGrace;
    EXPECT_EQ(window_->pollEvents().paused, std::optional<bool>(true)) << "a frame without events pauses";
    EXPECT_TRUE(window_->paused());
    EXPECT_EQ(window_->pollEvents().paused, std::nullopt) << "reported once";
    push(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(window_->pollEvents().paused, std::optional<bool>(false));
    EXPECT_FALSE(window_->paused());
}

// The two reports run separately: a minimise sets paused in the same poll, but background follows
// only after kAwayGrace. Restoring clears both at once, because the window never lost focus in the
// second half.
TEST_F(WindowTest, FocusChangesPauseButOnlyAMinimiseIsReportedAsTheBackground) {
    push(SDL_WINDOWEVENT_FOCUS_LOST);
    window_->pollEvents();
    now_ += WindowPause::kFocusGrace * 5;
    Window::Events ev = window_->pollEvents();
    EXPECT_EQ(ev.paused, std::optional<bool>(true));
    EXPECT_EQ(ev.background, std::nullopt) << "Alt-Tab is no trip to the background";
    push(SDL_WINDOWEVENT_FOCUS_GAINED);
    ev = window_->pollEvents();
    EXPECT_EQ(ev.paused, std::optional<bool>(false));
    EXPECT_EQ(ev.background, std::nullopt);

    push(SDL_WINDOWEVENT_MINIMIZED);
    ev = window_->pollEvents();
    EXPECT_EQ(ev.paused, std::optional<bool>(true));
    EXPECT_EQ(ev.background, std::nullopt) << "not before the grace time";
    // The minimise was polled at the old now_, so this lands exactly on the end of the grace time,
    // which already counts as away.
    now_ += WindowPause::kAwayGrace;
    EXPECT_EQ(window_->pollEvents().background, std::optional<bool>(true));
    EXPECT_EQ(window_->pollEvents().background, std::nullopt) << "reported once";
    push(SDL_WINDOWEVENT_RESTORED);
    ev = window_->pollEvents();
    EXPECT_EQ(ev.paused, std::optional<bool>(false));
    EXPECT_EQ(ev.background, std::optional<bool>(false));
}

// The state is compared with the last report only after the whole queue has been handled, so two
// opposite events in one poll cancel out. The same pair split over two polls is reported twice.
TEST_F(WindowTest, MinimiseAndRestoreInOneFrameIsNoPause) {
    push(SDL_WINDOWEVENT_MINIMIZED);
    push(SDL_WINDOWEVENT_RESTORED);
    EXPECT_EQ(window_->pollEvents().paused, std::nullopt);
    push(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_EQ(window_->pollEvents().paused, std::optional<bool>(true));
    push(SDL_WINDOWEVENT_RESTORED);
    EXPECT_EQ(window_->pollEvents().paused, std::optional<bool>(false));
}

TEST_F(WindowTest, TextInputIsOnOnlyWhileAsked) {
    EXPECT_FALSE(window_->textInput());
    EXPECT_FALSE(SDL_IsTextInputActive()) << "off from the start, though SDL turns it on with the video";
    // The repeated values check that asking twice for the same state changes nothing. The window's
    // own flag and SDL's are both compared, so they cannot drift apart unnoticed.
    for (bool on : {true, true, false, false, true}) {
        window_->setTextInput(on);
        EXPECT_EQ(window_->textInput(), on);
        EXPECT_EQ(SDL_IsTextInputActive() == SDL_TRUE, on);
    }
}

// A controller plugged in while playing drives at once: half a stick is half a lock, the triggers are
// the pedals, A confirms, B and Start go back, the d-pad is the arrows; unplugged, it lets go of all
// of it and the on-screen controls come back.
TEST_F(WindowTest, AControllerPluggedInWhilePlayingDrivesAndLetsGoWhenUnplugged) {
    auto pad = std::make_unique<test::VirtualPad>();
    if (!pad->plugged()) GTEST_SKIP() << "SDL cannot attach a virtual controller here: " << SDL_GetError();
    window_->pollEvents();  // it is plugged in
    EXPECT_FALSE(Input::controllerInUse()) << "plugged in is not yet in use";

    struct Case {
        const char* name;
        std::function<void()> move;
        std::function<void()> check;
    };
    // The order matters, since nothing is reset between cases: the right trigger is still fully
    // down when the left one goes to 0.25, so axis 2 reads 1 - 0.25 = 0.75. A stick at 0.05 falls
    // into the dead zone and must read exactly 0.
    const Case cases[] = {
        {"half the stick left", [&] { pad->axis(SDL_CONTROLLER_AXIS_LEFTX, -0.5f); },
         [] { EXPECT_NEAR(Input::axis(0), -0.5f, 0.001f); }},
        {"a stick barely off centre", [&] { pad->axis(SDL_CONTROLLER_AXIS_LEFTX, 0.05f); },
         [] { EXPECT_EQ(Input::axis(0), 0); }},
        {"right trigger", [&] { pad->axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1); },
         [] { EXPECT_NEAR(Input::axis(2), 1, 0.001f); }},
        {"and the left one too", [&] { pad->axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.25f); },
         [] { EXPECT_NEAR(Input::axis(2), 0.75f, 0.001f); }},
        {"A", [&] { pad->button(SDL_CONTROLLER_BUTTON_A, true); },
         [] { EXPECT_TRUE(Input::pressed(Key::Enter)); }},
        {"B", [&] { pad->button(SDL_CONTROLLER_BUTTON_B, true); },
         [] { EXPECT_TRUE(Input::pressed(Key::Escape)); }},
        {"Start",
         [&] {
             // B and Start both give Escape, so B is let go first and the Escape checked here is
             // Start's.
             pad->button(SDL_CONTROLLER_BUTTON_B, false);
             pad->button(SDL_CONTROLLER_BUTTON_START, true);
         },
         [] { EXPECT_TRUE(Input::pressed(Key::Escape)); }},
        {"d-pad left", [&] { pad->button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true); },
         [] { EXPECT_TRUE(Input::held(Key::Left)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.move();
        window_->pollEvents();
        c.check();
        EXPECT_TRUE(Input::controllerInUse());
    }
    // Both triggers, A and the d-pad are still down at this point and no release is ever sent. The
    // zeros and released keys below can therefore only come from the unplugging itself.
    pad->unplug();
    window_->pollEvents();
    EXPECT_FALSE(Input::controllerInUse());
    EXPECT_EQ(Input::axis(0), 0);
    EXPECT_EQ(Input::axis(2), 0);
    EXPECT_FALSE(Input::held(Key::Left));
    EXPECT_FALSE(Input::held(Key::Enter));
}

}  // namespace
}  // namespace kb
