#pragma once
// One window on SDL's offscreen driver (no display needed) for a whole test suite, since making a GL
// context is slow. The software GL driver keeps allocations to the end, so the leak checker is off
// while the window lives.
#include <stdlib.h>

#include <memory>
#include <string>

#include "engine/platform/sdl_window.hpp"
#include "tests/support/driver_leaks.hpp"

namespace kb::test {

// The window, or null with the reason in `error` when the driver cannot make one.
inline std::unique_ptr<Window> openOffscreenWindow(const char* title, int width, int height,
                                                   std::string& error) {
    KB_LEAK_CHECK_OFF();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto window = std::make_unique<Window>();
    if (!window->open(title, width, height, error)) window.reset();
    return window;
}

inline void closeOffscreenWindow(std::unique_ptr<Window>& window) {
    window.reset();
    KB_LEAK_CHECK_ON();
}

}  // namespace kb::test
