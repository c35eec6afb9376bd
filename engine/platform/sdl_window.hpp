#pragma once
// The game's window on SDL2: an OpenGL 3.3 core context, and the platform events of a frame turned
// into kb::Input (keys, mouse and touches as the pointer, a game controller, typed text, window size).
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace kb {

// Whether the game should be paused for what happened to its window: minimised or hidden, sent to
// the background (a phone), or without keyboard focus for longer than a grace time. A focus loss
// shorter than that (a system popup, a notification taking the keyboard for a moment) does not
// pause. Fed with the window's events and a monotonic time in seconds; no platform calls.
//
// Only a window that is out of sight (minimised, hidden, in the background) for at least kAwayGrace
// has truly left for the background: that is what the game's scripts hear of as the application
// being paused and resumed (a phone's app sent away). A focus change alone (Alt-Tab onto another
// window, a click on the desktop) holds the frames and the sound but tells the scripts nothing.
class WindowPause {
public:
    static constexpr double kFocusGrace = 1.0;  // seconds
    static constexpr double kAwayGrace = 1.0;   // seconds out of sight before it counts as background
    enum class Event { Minimised, Restored, Background, Foreground, FocusLost, FocusGained };

    void handle(Event e, double now);
    // At `now`: the grace time also runs out between events.
    bool paused(double now) const;
    // In the background at `now`: out of sight for kAwayGrace at least, and not yet back in the
    // foreground (focus included, as for paused()). Once away it stays away until paused() ends.
    bool away(double now);

private:
    bool outOfSight() const { return minimised_ || background_; }
    bool minimised_ = false;
    bool background_ = false;
    bool focused_ = true;  // a window that never hears of focus (offscreen) plays on
    double focusLostAt_ = 0;
    double outOfSightAt_ = 0;
    bool away_ = false;
};

// Asks a question in a dialog of the desktop's, with a button for yes and one for no (also Escape or
// closing the dialog). Nullopt when no dialog can be shown (no display).
std::optional<bool> askInDialog(const std::string& title, const std::string& question, const std::string& yes,
                                const std::string& no);

class Window {
public:
    struct Events {
        bool quit = false;
        std::optional<bool> paused;  // set when the game stopped or went on (frames and sound)
        // Set when the application went to the background (minimised or hidden for a while) or
        // came back from it: the scripts' paused and resumed notifications.
        std::optional<bool> background;
        // Set when the player switched between fullscreen and a window (F11 or Alt+Enter): the new state.
        std::optional<bool> fullscreen;
    };

    // The name the desktop knows the game by (its desktop entry's id): the window's class on X11 and
    // its app id on Wayland, so the taskbar shows the game's own entry and icon.
    static constexpr const char* kDesktopId = "org.example.kerbside.Kerbside";

    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens a resizable window with a vsynced OpenGL 3.3 core context. False with `error` filled
    // (no display, no GL) otherwise.
    bool open(const std::string& title, int width, int height, std::string& error);
    bool isOpen() const { return window_ != nullptr; }

    // Fullscreen on the desktop's own resolution, or a window. F11 and Alt+Enter switch between them
    // in pollEvents(); a window manager's own switch is seen by fullscreen() too.
    void setFullscreen(bool on);
    bool fullscreen() const;
    // The window's icon: RGBA8 pixels, w x h.
    void setIcon(const std::uint8_t* rgba, int w, int h);

    // Starts the input frame and feeds it every pending platform event.
    Events pollEvents();
    void swap();
    // Drawable size in pixels.
    glm::ivec2 size() const;
    // Minimised, in the background or without focus for good: the app skips drawing.
    bool paused() const { return paused_; }
    // Typed text (and, on a phone, the on-screen keyboard) only while the game wants it, e.g. while
    // an input field has focus. Starts or stops the platform's text input on a change only.
    void setTextInput(bool on);
    // Where the text being typed is, in window pixels, so the input method's candidate list opens
    // beside it rather than in a corner of the screen.
    void setTextInputArea(int x, int y, int w, int h);
    bool textInput() const { return textInput_; }
    // Monotonic seconds for the focus grace time; tests give their own.
    void setClock(std::function<double()> now) { now_ = std::move(now); }
    // The SDL video driver in use ("x11", "wayland", "offscreen", ...).
    std::string driver() const;

private:
    void handle(const SDL_Event& e, Events& out);
    void setPaused(bool p, Events& out);
    void setAway(bool a, Events& out);
    double now() const;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    // Every game controller plugged in, by SDL's instance id: any of them drives.
    std::vector<std::pair<int, void*>> controllers_;
    bool paused_ = false;
    bool away_ = false;
    WindowPause pause_;
    std::function<double()> now_;
    bool textInput_ = false;
    struct {
        int x = -1, y = -1, w = 0, h = 0;
    } area_;  // the text input area last given to SDL
    float triggerLeft_ = 0, triggerRight_ = 0;
    bool initialised_ = false;
};

}  // namespace kb
