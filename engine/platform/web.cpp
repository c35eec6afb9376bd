#include "engine/platform/web.hpp"

#include <algorithm>
#include <atomic>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <SDL.h>
#include <emscripten.h>

#include <cstring>
#endif

namespace kb::web {

namespace {
std::atomic<bool> g_singleThreaded{kBuild};

std::function<double()>& gameClock() {
    static std::function<double()> fn;
    return fn;
}
}  // namespace

void exposeGameClock(std::function<double()> seconds) {
    gameClock() = std::move(seconds);
}

bool singleThreaded() {
    return g_singleThreaded.load();
}

void setSingleThreaded(bool on) {
    g_singleThreaded.store(on || kBuild);
}

#ifdef __EMSCRIPTEN__

namespace {

// clang-format off
EM_JS(int, kb_device_memory_mb, (), {
    return navigator.deviceMemory ? Math.round(navigator.deviceMemory * 1024) : 0;
});
EM_JS(int, kb_open_in_new_tab, (const char* url), {
    // With noopener the browser tells nothing back, not even a blocked pop-up.
    window.open(UTF8ToString(url), "_blank", "noopener");
    return 1;
});
// One pass at a time: a write while a pass runs asks for one more after it, so the last write is
// always in IndexedDB once the passes end.
EM_JS(void, kb_persist_files, (), {
    if (Module.kbSyncing) { Module.kbSyncAgain = true; return; }
    Module.kbSyncing = true;
    FS.syncfs(false, function(err) {
        Module.kbSyncing = false;
        if (err) console.error("kerbside: saving to IndexedDB failed: " + err);
        if (Module.kbSyncAgain) { Module.kbSyncAgain = false; _kb_persist_again(); }
    });
});
EM_JS(void, kb_show_keyboard, (int on), {
    const field = document.getElementById("keyboard");
    if (!field) return;
    if (on) { field.value = ""; field.focus({preventScroll: true}); } else { field.blur(); }
});
EM_JS(double, kb_device_tilt, (), {
    return typeof Module.kbTilt === "number" ? Module.kbTilt : NaN;
});
// clang-format on

std::function<bool()>& frameFn() {
    static std::function<bool()> fn;
    return fn;
}

void onFrame() {
    if (!frameFn()()) emscripten_cancel_main_loop();
}

}  // namespace

// app/web/library.js: keeps the JavaScript helpers SDL's audio needs.
extern "C" void kb_keep_audio_helpers();

extern "C" EMSCRIPTEN_KEEPALIVE void kb_persist_again() {
    kb_persist_files();
}

extern "C" EMSCRIPTEN_KEEPALIVE double kb_game_seconds() {
    return gameClock() ? gameClock()() : -1.0;
}

// Text from the on-screen keyboard (which sends no key presses the page can read), as SDL's typed text.
extern "C" EMSCRIPTEN_KEEPALIVE void kb_typed_text(const char* utf8) {
    const std::size_t n = std::strlen(utf8);
    for (std::size_t i = 0; i < n;) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // Whole characters only, as many as fit in one event.
        std::size_t take = 0;
        while (i + take < n) {
            std::size_t len = 1;
            const auto c = static_cast<unsigned char>(utf8[i + take]);
            if (c >= 0xF0)
                len = 4;
            else if (c >= 0xE0)
                len = 3;
            else if (c >= 0xC0)
                len = 2;
            if (take + len >= sizeof e.text.text) break;
            take += len;
        }
        if (take == 0) break;
        std::memcpy(e.text.text, utf8 + i, std::min(take, n - i));
        SDL_PushEvent(&e);
        i += take;
    }
}

int deviceMemoryMB() {
    return kb_device_memory_mb();
}

bool openInNewTab(const std::string& url) {
    return kb_open_in_new_tab(url.c_str()) != 0;
}

void persistFiles() {
    kb_persist_files();
}

void showKeyboard(bool on) {
    kb_show_keyboard(on ? 1 : 0);
}

bool deviceTilt(float& tilt) {
    const double t = kb_device_tilt();
    if (t != t) return false;  // NaN: no orientation events
    tilt = static_cast<float>(std::clamp(t, -1.0, 1.0));
    return true;
}

void runFrames(std::function<bool()> frame) {
    kb_keep_audio_helpers();
    frameFn() = std::move(frame);
    // 0: the browser's animation frames pace it; false: main returns, its statics live on.
    emscripten_set_main_loop(onFrame, 0, false);
}

#else

int deviceMemoryMB() {
    return 0;
}

bool openInNewTab(const std::string&) {
    return false;
}

void persistFiles() {}

void showKeyboard(bool) {}

bool deviceTilt(float&) {
    return false;
}

void runFrames(std::function<bool()> frame) {
    while (frame()) {
    }
}

#endif

}  // namespace kb::web
