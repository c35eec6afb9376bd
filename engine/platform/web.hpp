#pragma once
// What differs when the game runs in a browser (the WebAssembly build): the few facts and services the
// page gives instead of the operating system. On the desktop build these are stand-ins that do nothing,
// so callers need no conditional compilation.
#include <functional>
#include <string>

namespace kb::web {

#ifdef __EMSCRIPTEN__
inline constexpr bool kBuild = true;
#else
inline constexpr bool kBuild = false;
#endif

// Whether the services run their due work inside the frame instead of on threads of their own, and
// sounds are made one after another. Always so in the browser, where a thread needs a page with
// cross-origin isolation and a pool of workers; tests switch it on the desktop to run both ways.
bool singleThreaded();
void setSingleThreaded(bool on);

// The browser's idea of the device's memory in MB (Chromium's navigator.deviceMemory), 0 if unknown.
int deviceMemoryMB();
// Opens a link in a new tab of the browser; false when the page may not (a blocked pop-up).
bool openInNewTab(const std::string& url);
// Focuses (or lets go of) the page's hidden text field, which brings up a phone's on-screen keyboard;
// what is typed there reaches the game as typed text.
void showKeyboard(bool on);
// Writes the files under the store's folder to the browser's IndexedDB, where they outlive the page:
// the folder itself is in memory. Asynchronous; a second call while one runs is folded into another
// pass after it.
void persistFiles();
// The phone's tilt left or right in [-1, 1] (full at 30 degrees), from the page's device orientation
// events as the screen is turned; false where the browser gives none (a desktop, or no permission).
bool deviceTilt(float& tilt);
// Lets the page read the game's clock (Module.ccall("kb_game_seconds", "number")), for the browser
// tests and the benchmark: whether time passes while the page is hidden, and how fast frames run.
void exposeGameClock(std::function<double()> seconds);
// Runs `frame` until it returns false: in the browser once per animation frame, returning at once
// (the page goes on calling it); elsewhere in a plain loop, returning when it ends.
void runFrames(std::function<bool()> frame);

}  // namespace kb::web
