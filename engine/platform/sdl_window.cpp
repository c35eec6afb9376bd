#include "engine/platform/sdl_window.hpp"

#include <string_view>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "engine/platform/input.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/web.hpp"

namespace kb {

namespace {

// The byte offset of the `chars`-th character of UTF-8 text (SDL counts an input method's cursor in
// characters); the end when the text is shorter.
int utf8Offset(const char* text, int chars) {
    int i = 0;
    for (; text[i] && chars > 0; --chars) {
        ++i;
        while ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return i;
}

std::optional<Key> keyOf(SDL_Scancode sc) {
    switch (sc) {
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        case SDL_SCANCODE_W:
            return Key::W;
        case SDL_SCANCODE_A:
            return Key::A;
        case SDL_SCANCODE_S:
            return Key::S;
        case SDL_SCANCODE_D:
            return Key::D;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return Key::Enter;
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK:
            return Key::Escape;  // a phone's back button
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_DELETE:
            return Key::Delete;
        case SDL_SCANCODE_HOME:
            return Key::Home;
        case SDL_SCANCODE_END:
            return Key::End;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_P:
            return Key::P;
        case SDL_SCANCODE_R:
            return Key::R;
        default:
            return std::nullopt;
    }
}

float axisValue(Sint16 v) {
    float f = static_cast<float>(v) / 32767.0f;
    return f < -1 ? -1 : (f > 1 ? 1 : f);
}

// A stick at rest never sits quite at the centre: below this it reads 0. Beyond it the value is the
// stick's own, so half a stick is half a lock.
constexpr float kStickDeadZone = 0.1f;

float stickValue(Sint16 v) {
    const float f = axisValue(v);
    return f > -kStickDeadZone && f < kStickDeadZone ? 0 : f;
}

// What the controller's buttons mean: A confirms (and starts the engine), B and Start go back (in a
// level: the pause panel), the d-pad is the arrow keys (steering, and moving between buttons).
std::optional<Key> controllerKey(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return Key::Enter;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_START:
        case SDL_CONTROLLER_BUTTON_BACK:
            return Key::Escape;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return Key::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return Key::Right;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return Key::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return Key::Down;
        default:
            return std::nullopt;
    }
}

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void WindowPause::handle(Event e, double now) {
    const bool wasOutOfSight = outOfSight();
    switch (e) {
        case Event::Minimised:
            minimised_ = true;
            break;
        case Event::Restored:
            minimised_ = false;
            break;
        case Event::Background:
            background_ = true;
            break;
        case Event::Foreground:
            background_ = false;
            break;
        case Event::FocusLost:
            // A repeated loss keeps the first one's time, so the grace time is not stretched.
            if (focused_) focusLostAt_ = now;
            focused_ = false;
            break;
        case Event::FocusGained:
            focused_ = true;
            break;
    }
    if (!wasOutOfSight && outOfSight()) outOfSightAt_ = now;
}

bool WindowPause::paused(double now) const {
    return outOfSight() || (!focused_ && now - focusLostAt_ >= kFocusGrace);
}

bool WindowPause::away(double now) {
    if (!paused(now))
        away_ = false;
    else if (outOfSight() && now - outOfSightAt_ >= kAwayGrace)
        away_ = true;
    return away_;
}

std::optional<bool> askInDialog(const std::string& title, const std::string& question, const std::string& yes,
                                const std::string& no) {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0, no.c_str()},
        {0, 1, yes.c_str()},
    };
    const SDL_MessageBoxData box{
        SDL_MESSAGEBOX_WARNING, nullptr, title.c_str(), question.c_str(), 2, buttons, nullptr};
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) return std::nullopt;
    return chosen == 1;
}

Window::~Window() {
    for (auto& [id, c] : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}

bool Window::open(const std::string& title, int width, int height, std::string& error) {
    // SDL falls back to its offscreen driver when there is no display; a player asking for a window
    // must hear that there is none instead. Asking for the driver by name is how tests draw.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool askedDriver = asked && *asked;
    // A page always has its canvas.
    const bool anyDisplay = web::kBuild || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") ||
                            std::filesystem::exists("/dev/dri/card0");
    if (!askedDriver && !anyDisplay) {
        error = "no display";
        return false;
    }
    // The whole text of a long composition, not the first 32 bytes of it.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    // The window's class (X11) and app id (Wayland) are the desktop id, unless the player set them.
    setenv("SDL_VIDEO_X11_WMCLASS", kDesktopId, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", kDesktopId, 0);
    SDL_SetHint(SDL_HINT_APP_NAME, "Kerbside");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    initialised_ = true;
    const std::string drv = driver();
    if (!askedDriver && (drv == "offscreen" || drv == "dummy")) {
        error = "no display";
        return false;
    }
    // A missing controller subsystem is no reason not to play.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    // The browser makes a WebGL2 context only for OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, web::kBuild ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        web::kBuild ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        error = SDL_GetError();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string(web::kBuild ? "no WebGL2 context: " : "no OpenGL 3.3 core context: ") +
                SDL_GetError();
        return false;
    }
    SDL_GL_SetSwapInterval(1);
    // SDL starts text input with the video on desktops; the game asks for it while a field has focus.
    SDL_StopTextInput();
    textInput_ = false;
    Input::setScreenSize(size());
    return true;
}

std::string Window::driver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

glm::ivec2 Window::size() const {
    int w = 0, h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

void Window::swap() {
    if (!window_) return;
    SDL_GL_SwapWindow(window_);
    // The offscreen driver has no display to pace the frames: without waiting, the software
    // renderer queues frame after frame (memory grows by tens of MB a second) and frame times
    // measure nothing.
    static const bool offscreen = [] {
        const char* d = SDL_GetCurrentVideoDriver();
        return d && std::string_view(d) == "offscreen";
    }();
    if (offscreen) {
        using Finish = void (*)();
        static auto finish = reinterpret_cast<Finish>(SDL_GL_GetProcAddress("glFinish"));
        if (finish) finish();
    }
}

void Window::setPaused(bool p, Events& out) {
    if (p == paused_) return;
    paused_ = p;
    out.paused = p;
}

void Window::setAway(bool a, Events& out) {
    if (a == away_) return;
    away_ = a;
    out.background = a;
}

void Window::setTextInput(bool on) {
    if (on == textInput_ || !window_) return;
    textInput_ = on;
    if (on) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
        Input::setComposition("", 0);  // a field that lost focus drops what was being composed
    }
    web::showKeyboard(on);  // a page's on-screen keyboard comes with a focused text field
}

void Window::setFullscreen(bool on) {
    if (!window_ || on == fullscreen()) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log::warn(std::string("window: cannot switch ") + (on ? "to fullscreen: " : "to a window: ") +
                  SDL_GetError());
    Input::setScreenSize(size());
}

bool Window::fullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Window::setIcon(const std::uint8_t* rgba, int w, int h) {
    if (!window_ || !rgba || w <= 0 || h <= 0) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba), w, h, 32, w * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!s) return;
    SDL_SetWindowIcon(window_, s);
    SDL_FreeSurface(s);
}

void Window::setTextInputArea(int x, int y, int w, int h) {
    if (!window_ || !textInput_) return;
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &pw, &ph);
    // The UI counts drawable pixels; SDL wants window coordinates.
    const float k = pw > 0 ? static_cast<float>(ww) / static_cast<float>(pw) : 1.0f;
    SDL_Rect r{static_cast<int>(static_cast<float>(x) * k), static_cast<int>(static_cast<float>(y) * k),
               static_cast<int>(static_cast<float>(w) * k), static_cast<int>(static_cast<float>(h) * k)};
    if (r.x == area_.x && r.y == area_.y && r.w == area_.w && r.h == area_.h) return;
    area_ = {r.x, r.y, r.w, r.h};
    SDL_SetTextInputRect(&r);
}

double Window::now() const {
    return now_ ? now_() : steadySeconds();
}

Window::Events Window::pollEvents() {
    Events out;
    Input::beginFrame();
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e, out);
    // A phone's browser tells how the phone is tilted: that, not the mouse, is the tilt.
    if (float t = 0; web::deviceTilt(t)) Input::setTilt(t);
    // After all of the frame's events, so a minimise and restore in one frame is no pause; and on
    // frames without events too, for the focus grace time to run out.
    const double t = now();
    setPaused(pause_.paused(t), out);
    setAway(pause_.away(t), out);
    Input::setScreenSize(size());
    // Triggers share one axis: accelerate minus brake.
    Input::setAxis(2, triggerRight_ - triggerLeft_);
    return out;
}

void Window::handle(const SDL_Event& e, Events& out) {
    const glm::vec2 win = size();
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    // Mouse coordinates are in window units, which differ from pixels on high-density screens.
    const glm::vec2 toPixels = ww > 0 && wh > 0 ? win / glm::vec2(ww, wh) : glm::vec2(1);
    switch (e.type) {
        case SDL_QUIT:
            out.quit = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            pause_.handle(WindowPause::Event::Background, now());
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            pause_.handle(WindowPause::Event::Foreground, now());
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    pause_.handle(WindowPause::Event::Minimised, now());
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    pause_.handle(WindowPause::Event::Restored, now());
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    pause_.handle(WindowPause::Event::FocusLost, now());
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    pause_.handle(WindowPause::Event::FocusGained, now());
                    break;
                case SDL_WINDOWEVENT_LEAVE:
                    Input::setTilt(0);  // the mouse that tilted the phone has left the window
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    out.quit = true;
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            const bool chord = (e.key.keysym.mod & (KMOD_ALT | KMOD_CTRL | KMOD_GUI)) != 0;
            const SDL_Scancode sc = e.key.keysym.scancode;
            const bool enter = sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER;
            if (down && !e.key.repeat &&
                (sc == SDL_SCANCODE_F11 || (enter && (e.key.keysym.mod & KMOD_ALT) != 0))) {
                setFullscreen(!fullscreen());
                out.fullscreen = fullscreen();
            }
            // With Alt, Ctrl or the system key held, a key is a shortcut (the desktop's or the
            // window's), never the game's: Alt+Enter presses no button. A key let go always is.
            if (auto k = keyOf(sc); k && (!down || !chord)) Input::setKey(*k, down);
            break;
        }
        case SDL_TEXTINPUT:
            Input::addText(e.text.text);
            break;
        // The input method's text in the making: SDL gives a byte-limited copy, or, for a long one,
        // the extended event with the whole of it.
        case SDL_TEXTEDITING:
            Input::setComposition(e.edit.text, utf8Offset(e.edit.text, e.edit.start));
            break;
        case SDL_TEXTEDITING_EXT:
            Input::setComposition(e.editExt.text ? e.editExt.text : "",
                                  utf8Offset(e.editExt.text ? e.editExt.text : "", e.editExt.start));
            SDL_free(e.editExt.text);
            break;
        // Touches arrive as finger events; SDL's mouse copies of them would count twice.
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) {
                Input::setPointer(glm::vec2(e.motion.x, e.motion.y) * toPixels,
                                  (e.motion.state & SDL_BUTTON_LMASK) != 0);
                Input::setTilt(Input::tiltFromMouse(static_cast<float>(e.motion.x), static_cast<float>(ww)));
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                Input::setPointer(glm::vec2(e.button.x, e.button.y) * toPixels,
                                  e.type == SDL_MOUSEBUTTONDOWN);
                Input::setControllerInUse(false);
            }
            break;
        case SDL_FINGERDOWN:
            Input::setControllerInUse(false);
            Input::touchDown(static_cast<long long>(e.tfinger.fingerId),
                             glm::vec2(e.tfinger.x, e.tfinger.y) * win);
            break;
        case SDL_FINGERMOTION:
            Input::touchMove(static_cast<long long>(e.tfinger.fingerId),
                             glm::vec2(e.tfinger.x, e.tfinger.y) * win);
            break;
        case SDL_FINGERUP:
            Input::touchUp(static_cast<long long>(e.tfinger.fingerId),
                           glm::vec2(e.tfinger.x, e.tfinger.y) * win);
            break;
        case SDL_CONTROLLERDEVICEADDED: {
            // `which` is the device index here, the instance id in every later event.
            auto* c = SDL_GameControllerOpen(e.cdevice.which);
            if (!c) break;
            const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            bool known = false;
            for (auto& entry : controllers_) known = known || entry.first == id;
            if (known)
                SDL_GameControllerClose(c);  // opened twice: SDL counts, so give the extra back
            else
                controllers_.emplace_back(id, c);
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            for (std::size_t i = 0; i < controllers_.size(); ++i) {
                if (controllers_[i].first != e.cdevice.which) continue;
                SDL_GameControllerClose(static_cast<SDL_GameController*>(controllers_[i].second));
                controllers_.erase(controllers_.begin() + static_cast<std::ptrdiff_t>(i));
                // Whatever it held is let go; the on-screen controls come back with the last one gone.
                for (int a = 0; a < 3; ++a) Input::setAxis(a, 0);
                triggerLeft_ = triggerRight_ = 0;
                for (Key k : {Key::Enter, Key::Escape, Key::Left, Key::Right, Key::Up, Key::Down})
                    Input::setKey(k, false);
                if (controllers_.empty()) Input::setControllerInUse(false);
                break;
            }
            break;
        case SDL_CONTROLLERAXISMOTION: {
            float v = 0;
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX:
                    Input::setAxis(0, v = stickValue(e.caxis.value));
                    break;
                case SDL_CONTROLLER_AXIS_LEFTY:
                    Input::setAxis(1, v = stickValue(e.caxis.value));
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                    triggerLeft_ = v = axisValue(e.caxis.value);
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                    triggerRight_ = v = axisValue(e.caxis.value);
                    break;
                default:
                    break;
            }
            if (v != 0) Input::setControllerInUse(true);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (auto k = controllerKey(e.cbutton.button)) {
                Input::setKey(*k, e.type == SDL_CONTROLLERBUTTONDOWN);
                Input::setControllerInUse(true);
            }
            break;
        default:
            break;
    }
}

}  // namespace kb
