#include "app/game_app.hpp"

#include <sys/utsname.h>

#include <chrono>
#include <cstdlib>
#include <string_view>

#include "engine/audio/audio_system.hpp"
#include "engine/platform/catalog.hpp"
#include "engine/platform/clock.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/sdl_window.hpp"
#include "engine/render/gl_draw2d.hpp"
#include "engine/render/gl_util.hpp"
#include "engine/render/render_system.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/store/player_prefs.hpp"
#include "engine/time/random.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/state/keys.hpp"
#include "packages/adnet/settings.hpp"
#include "packages/analytics/analytics.hpp"
#include "packages/consent/settings.hpp"

#ifndef KERBSIDE_DEFAULT_ASSETS
#define KERBSIDE_DEFAULT_ASSETS "assets"
#endif
#ifndef KERBSIDE_BUILD_LOCALE
#define KERBSIDE_BUILD_LOCALE "locale"
#endif
#ifndef KERBSIDE_INSTALLED_ASSETS
#define KERBSIDE_INSTALLED_ASSETS "../share/kerbside/assets"
#endif

namespace kb::app {

std::filesystem::path defaultAssetsDir() {
    // Installed, the data sits at the same place relative to the binary whatever the prefix; a binary in
    // the build tree has none there and uses the sources' folder.
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path installed =
            (exe.parent_path() / KERBSIDE_INSTALLED_ASSETS).lexically_normal();
        if (std::filesystem::is_regular_file(installed / "scenes" / "scene-list.json", ec)) return installed;
    }
    return KERBSIDE_DEFAULT_ASSETS;
}

std::filesystem::path localeDir(const std::filesystem::path& assetsDir) {
    std::error_code ec;
    if (std::filesystem::is_directory(assetsDir / "locale", ec)) return assetsDir / "locale";
    return KERBSIDE_BUILD_LOCALE;
}

std::filesystem::path dataDirOf(const Options& options) {
    return options.dataDir.empty() ? PrefsStore::defaultDataDir() : std::filesystem::path(options.dataDir);
}

std::filesystem::path logFileOf(const Options& options) {
    namespace fs = std::filesystem;
    if (!options.dataDir.empty()) return fs::path(options.dataDir) / "kerbside.log";
    // The XDG rules ignore a relative $XDG_STATE_HOME.
    const char* xdg = std::getenv("XDG_STATE_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "kerbside" / "kerbside.log";
    const char* home = std::getenv("HOME");
    if (home && *home && fs::path(home).is_absolute())
        return fs::path(home) / ".local" / "state" / "kerbside" / "kerbside.log";
    return {};
}

std::string missingHomeError(const Options& options) {
    if (!dataDirOf(options).empty()) return "";
    return "no folder for your progress: neither HOME nor XDG_DATA_HOME is set to an absolute path; set "
           "HOME, or give --data-dir DIR";
}

std::string sessionHeader(const std::string& renderer) {
    utsname u{};
    const std::string platform =
        uname(&u) == 0 ? std::string(u.sysname) + " " + u.release + " " + u.machine : std::string("unknown");
    const std::string build = *KERBSIDE_BUILD ? KERBSIDE_BUILD : "default";
    return std::string("session: kerbside ") + KERBSIDE_VERSION + ", build " + build + " (g++ " +
           __VERSION__ + ", " + __DATE__ + "), platform " + platform + ", renderer " + renderer;
}

GameApp::GameApp(Options options) : options_(std::move(options)) {
    assetsDir_ = options_.assetsDir.empty() ? defaultAssetsDir() : std::filesystem::path(options_.assetsDir);
}

GameApp::~GameApp() {
    // Progress kept in memory while the file could not be used gets a last try at the end, however the
    // game ends (quit, a closed window, SIGTERM or SIGINT in the main loop).
    if (prefs_.status() == PrefsStatus::NotSaving) {
        if (prefs_.flush())
            Log::info("preferences: the progress kept in memory was saved at exit");
        else
            Log::error("preferences: the progress kept in memory could not be saved at exit: " +
                       prefs_.problem());
    }
    // The renderer's GL objects go before the context.
    world_.reset();
    draw2d_.reset();
    window_.reset();
    Prefs::use(nullptr);
    i18n::use("en", {});
    analytics::setFolder("");
    adnet::setSettings(adnetBefore_);
    consent::setSettings(consentBefore_);
    analytics::setSettings(analyticsBefore_);
    if (linksLogged_) setLinkOpener(nullptr);
}

bool GameApp::start() {
    const std::filesystem::path dataDir = dataDirOf(options_);
    if (const std::filesystem::path log = logFileOf(options_); !log.empty()) Log::openFile(log);
    Log::info(sessionHeader(window_ ? "OpenGL 3.3 on SDL's " + window_->driver() + " video driver"
                                    : std::string("none (headless)")));
    Log::debug("game data from " + assetsDir_.string());
    game::keys::keepProgress(prefs_);
    // Crash tests read which writes the store acknowledged.
    if (const char* v = std::getenv("KERBSIDE_LOG_SAVES"); v && std::string_view(v) == "1")
        prefs_.setLogWrites(true);
    if (std::string why; !folderLock_.share(dataDir, why)) Log::error("data folder: " + why);
    prefs_.open(PrefsStore::fileIn(dataDir));
    Prefs::use(&prefs_);

    if (window_) {
        // The player's choice on the command line is kept for the next start, as F11's is.
        if (options_.fullscreen) game::keys::Fullscreen.set(*options_.fullscreen ? 1 : 0);
        window_->setFullscreen(game::keys::Fullscreen.get() == 1);
        std::vector<std::uint8_t> icon;
        int w = 0, h = 0;
        std::string why;
        if (gl::readImage(assetsDir_ / "icons" / "kerbside.png", icon, w, h, why))
            window_->setIcon(icon.data(), w, h);
        else
            Log::warn("window: no icon: " + why);
    }
    // The player's language: the one chosen in the game, else the desktop's.
    const std::string chosen = game::keys::Language.get();
    std::string language = chosen.empty() ? i18n::fromEnvironment() : i18n::shipped(chosen);
    if (language.empty()) language = "en";  // "en", or a language no longer shipped
    // Scripts read the game's texts in English, whatever the machine's language.
    if (!options_.script.empty() || options_.headless) language = "en";
    i18n::use(language, localeDir(assetsDir_));
    Log::info("language: " + i18n::language());
    if (options_.deviceRamMB) setSystemMemoryOverrideMB(*options_.deviceRamMB);
    adnetBefore_ = adnet::settings();
    consentBefore_ = consent::settings();
    analyticsBefore_ = analytics::settings();
    adnet::setSettings(options_.adnet);
    consent::setSettings(options_.consent);
    analytics::setSettings(options_.analytics);
    analytics::setFolder(dataDir.string());
    if (!options_.clock.empty()) {
        LocalClock::time_point t;
        if (LocalClock::parseIso(options_.clock, t)) LocalClock::set(t);
    } else if (fixedStep()) {
        LocalClock::set(LocalClock::now());  // a headless run's clock moves with its frames
    }
    if (options_.seed) Random::seed(*options_.seed);
    // Without a window, or with a script at the controls, no player is there to see a browser open: the
    // link is logged instead. An opener set by whoever runs the game (a test) is kept.
    if ((!window_ || !options_.script.empty()) && !linkOpener()) {
        setLinkOpener([](const std::string& url) {
            Log::info("link " + url + " (not opened: no player at a window)");
            return true;
        });
        linksLogged_ = true;
    }

    registerAllTypes();
    world_ = std::make_unique<World>();
    world_->clock().setFixedFrameStep(fixedStep() ? options_.frameStep : 0);
    if (window_) {
        renderer_ = &world_->system<RenderSystem>();
        renderer_->setAssetsDir(assetsDir_);
        draw2d_ = std::make_unique<GlDraw2D>(assetsDir_);
        renderer_->setUiPass([this](glm::ivec2 size) {
            draw2d_->begin(size);
            if (UiSystem* ui = world_->findSystem<UiSystem>()) ui->draw(*draw2d_);
            saveNotice_.draw(*draw2d_);
            draw2d_->end();
        });
    }

    loader_ = std::make_shared<SceneLoader>(assetsDir_);
    std::vector<std::string> errors;
    bool ok = loader_->loadSceneList(*world_, errors);
    ok = loader_->loadAssets(*world_, errors) && ok;
    for (const auto& e : errors) Log::error(e);
    if (!ok) return false;
    // Sound only with a window: headless runs keep the audio state and play nothing. The device
    // makes the game's sounds as it opens, so no clip is made mid-game.
    if (window_) world_->system<AudioSystem>().openAudioDevice();
    installSceneLoader(*world_, loader_);
    return world_->loadSceneNow(0);
}

bool GameApp::fixedStep() const {
    return options_.headless || !options_.script.empty() || options_.frameStepGiven;
}

bool GameApp::openWindow(std::string& error) {
    auto w = std::make_unique<Window>();
    if (!w->open("Kerbside", 1280, 720, error)) return false;
    window_ = std::move(w);
    return true;
}

void GameApp::frame() {
    double real = options_.frameStep;
    if (window_) {
        const Window::Events ev = window_->pollEvents();
        if (ev.quit) world_->requestQuit();
        if (ev.fullscreen) game::keys::Fullscreen.set(*ev.fullscreen ? 1 : 0);
        // A focus change holds the game; only a real trip to the background is the scripts' pause.
        if (ev.paused) world_->system<AudioSystem>().setDevicePaused(*ev.paused);
        if (ev.background) world_->setApplicationPaused(*ev.background);
        if (renderer_) renderer_->setEnabled(!window_->paused());
        const double now =
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        if (window_->paused()) {
            // Away from the player (minimised, in the background, without focus for good) the game
            // stands still, as a phone suspends an app: no frame runs, no game time passes, the sound
            // is held, and the first frame back does not make up for the time away.
            lastFrame_ = now;
            return;
        }
        if (!fixedStep()) {
            // A long stall (a breakpoint, a dragged window) must not fling the bus: a quarter second at most.
            real = lastFrame_ < 0 ? options_.frameStep : std::min(0.25, std::max(0.0, now - lastFrame_));
        }
        lastFrame_ = now;
    }
    prefs_.tryAgain();  // while progress waits in memory: a freed disk or a released lock is used soon
    saveNotice_.update(prefs_.status(), real);
    world_->frame(real);
    // Without a window nothing polls events, so the frame's pressed / released flags end here.
    if (!window_) Input::beginFrame();
    if (fixedStep())
        LocalClock::advance(std::chrono::microseconds(GameClock::toMicros(world_->clock().frameSeconds())));
    ++framesRun_;
    if (window_) {
        if (!options_.screenshot.empty() && framesRun_ == options_.screenshotAfter) {
            if (!renderer_->screenshot(options_.screenshot, screenshotError_))
                Log::error("screenshot: " + screenshotError_);
            world_->requestQuit();
        }
        // Typed text (the on-screen keyboard on a phone) only while an input field has focus.
        const UiSystem* ui = world_->findSystem<UiSystem>();
        window_->setTextInput(ui && ui->wantsText());
        if (const auto area = ui ? ui->textArea() : std::nullopt)
            window_->setTextInputArea(static_cast<int>(area->x), static_cast<int>(area->y),
                                      static_cast<int>(area->w), static_cast<int>(area->h));
        window_->swap();
    }
}

}  // namespace kb::app
