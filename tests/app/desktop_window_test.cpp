// The game's window as a desktop sees it: fullscreen by F11, Alt+Enter or the command line, kept for
// the next start; its class and icon those of the desktop entry.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "app/game_app.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/sdl_window.hpp"
#include "game/state/keys.hpp"
#include "tests/support/driver_leaks.hpp"
#include "tests/support/engine_guards.hpp"
#include "tests/support/game_guards.hpp"

namespace kb::app {
namespace {

// Starts a real GameApp through SDL's offscreen video driver and checks what a desktop would
// notice: the fullscreen state, the window's class names and its icon file. Each test begins with
// play(), which starts a new game on the fixture's one data folder, so a later play() in the same
// test finds what the earlier one stored. Key presses are pushed as SDL events, and a frame() has
// to run before their effect can be checked. A false from play() skips the test.
std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class DesktopWindow : public ::testing::Test {
protected:
    // A game in an offscreen window on this test's data folder; false when there is no window here.
    bool play(std::optional<bool> fullscreen) {
        // Without this the assignment below would build the new game while the old one still
        // lived, and two games would share the data folder.
        app_.reset();
        Options o;
        o.dataDir = (dir_.path() / "data").string();
        o.frameStepGiven = true;
        o.fullscreen = fullscreen;
        app_ = std::make_unique<GameApp>(o);
        std::string why;
        if (!app_->openWindow(why)) return false;
        return app_->start();
    }
    static void key(SDL_Scancode sc, Uint16 mod, bool down) {
        // Zeroed first, so the fields not set here, such as keysym.sym and repeat, stay 0: the
        // game sees a fresh press known by its scancode and modifiers.
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = sc;
        e.key.keysym.mod = mod;
        // SDL_PushEvent gives 1 when the event is queued and 0 when a filter drops it. A failed
        // ASSERT here leaves key() but not the test that called it.
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    test::TempDir dir_{"kerbside-desktop"};
    test::LeakCheckOff leakCheckOff_;
    test::EnvVar videoDriver_{"SDL_VIDEODRIVER", "offscreen"};
    test::EnvVar audioDriver_{"SDL_AUDIODRIVER", "dummy"};
    test::QuietLog quiet_;
    test::EngineStateGuard engineState_;
    test::GameStateGuard gameState_;
    // Declared last so that it is destroyed first, while the data folder, the driver variables and
    // the state guards above still stand.
    std::unique_ptr<GameApp> app_;
};

TEST_F(DesktopWindow, FullscreenIsTheCommandLinesChoiceElseTheOneLastMade) {
    struct Start {
        std::optional<bool> option;
        bool fullscreen;
    };
    // One player's starts in a row, on one data folder.
    const Start starts[] = {
        {std::nullopt, false}, {true, true}, {std::nullopt, true}, {false, false}, {std::nullopt, false}};
    // The stored choice carries from start to start: nothing stored gives windowed, an explicit
    // true is stored, the third start without an option reads it back, then false replaces it and
    // the fifth start reads that.
    int n = 0;
    for (const Start& s : starts) {
        SCOPED_TRACE(n++);
        if (!play(s.option)) GTEST_SKIP() << "no offscreen window here";
        app_->frame();
        EXPECT_EQ(app_->window()->fullscreen(), s.fullscreen);
        EXPECT_EQ(game::keys::Fullscreen.get(), s.fullscreen ? 1 : 0);
    }
}

TEST_F(DesktopWindow, F11AndAltEnterSwitchFullscreenAndAltEnterPressesNothing) {
    if (!play(std::nullopt)) GTEST_SKIP() << "no offscreen window here";
    app_->frame();
    struct Step {
        const char* what;
        SDL_Scancode key;
        Uint16 mod;
        bool fullscreen, enterHeld;
    };
    // The steps share one running game, so each expected fullscreen value builds on the step
    // before: F11 turns it on, Alt+Enter off, Alt+keypad Enter on. Ctrl+Enter leaves it on and
    // does not count as Enter either.
    const Step steps[] = {
        {"F11", SDL_SCANCODE_F11, KMOD_NONE, true, false},
        {"Alt+Enter", SDL_SCANCODE_RETURN, KMOD_LALT, false, false},
        {"Alt+keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_RALT, true, false},
        {"Ctrl+Enter", SDL_SCANCODE_RETURN, KMOD_LCTRL, true, false},
        {"F11 again", SDL_SCANCODE_F11, KMOD_NONE, false, false},
        {"Enter alone", SDL_SCANCODE_RETURN, KMOD_NONE, false, true},  // the game's key, as ever
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        key(s.key, s.mod, true);
        app_->frame();
        EXPECT_EQ(app_->window()->fullscreen(), s.fullscreen);
        EXPECT_EQ(game::keys::Fullscreen.get(), s.fullscreen ? 1 : 0) << "the choice is kept at once";
        EXPECT_EQ(Input::held(Key::Enter), s.enterHeld);
        key(s.key, s.mod, false);
        app_->frame();
        EXPECT_FALSE(Input::held(Key::Enter));
    }
}

TEST_F(DesktopWindow, TheWindowGoesByTheDesktopIdAndWearsTheGeneratedIcon) {
    // Taken before the game starts, so that the check at the end covers the log lines of this
    // start alone.
    const std::size_t before = Log::total();
    if (!play(std::nullopt)) GTEST_SKIP() << "no offscreen window here";
    const std::string id = Window::kDesktopId;
    const char* wmClass = getenv("SDL_VIDEO_X11_WMCLASS");
    const char* appId = getenv("SDL_VIDEO_WAYLAND_WMCLASS");
    EXPECT_EQ(std::string(wmClass ? wmClass : ""), id) << "the X11 class";
    EXPECT_EQ(std::string(appId ? appId : ""), id) << "the Wayland app id";
    const std::filesystem::path src = KERBSIDE_SOURCE_DIR;
    const std::string entry = read(src / "dist" / (id + ".desktop"));
    // The newlines on both sides make this match a whole line, not a longer id that begins the
    // same way.
    EXPECT_NE(entry.find("\nStartupWMClass=" + id + "\n"), std::string::npos) << entry;
    // The window's icon is the generator's 64-pixel icon, and the game read it.
    const std::string icon = read(src / "assets" / "icons" / "kerbside.png");
    // read() gives an empty string for a file it cannot open, so two absent icons would otherwise
    // compare equal.
    EXPECT_FALSE(icon.empty());
    EXPECT_EQ(icon, read(src / "dist" / "icons" / "64x64" / "kerbside.png"));
    std::size_t cursor = before;
    for (const LogLine& l : Log::takeSince(cursor))
        EXPECT_EQ(l.text.find("window: no icon"), std::string::npos) << l.text;
}

}  // namespace
}  // namespace kb::app
