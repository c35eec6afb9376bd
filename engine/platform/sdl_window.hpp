#pragma once
// The game's window on SDL2: an OpenGL 3.3 core context, and the platform events of a frame turned
// into kb::Input (keys, mouse and touches as the pointer, a game controller, typed text, window size).
#include <glm/glm.hpp>
#include <optional>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace kb {

class Window {
public:
    struct Events {
        bool quit = false;
        std::optional<bool> paused;  // set when the application went to the background or came back
    };

    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens a resizable window with a vsynced OpenGL 3.3 core context. False with `error` filled
    // (no display, no GL) otherwise.
    bool open(const std::string& title, int width, int height, std::string& error);
    bool isOpen() const { return window_ != nullptr; }

    // Starts the input frame and feeds it every pending platform event.
    Events pollEvents();
    void swap();
    // Drawable size in pixels.
    glm::ivec2 size() const;
    // Minimised or in the background: the app skips drawing.
    bool paused() const { return paused_; }
    // The SDL video driver in use ("x11", "wayland", "offscreen", ...).
    std::string driver() const;

private:
    void handle(const SDL_Event& e, Events& out);
    void setPaused(bool p, Events& out);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    void* controller_ = nullptr;
    int controllerId_ = -1;
    bool paused_ = false;
    bool minimised_ = false;
    bool background_ = false;
    float triggerLeft_ = 0, triggerRight_ = 0;
    bool initialised_ = false;
};

}  // namespace kb
