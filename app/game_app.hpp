#pragma once
// One run of the game: the world, the preferences store, the scene data, and the frame loop's step.
#include <filesystem>
#include <memory>
#include <string>

#include "app/options.hpp"
#include "app/reset_progress.hpp"
#include "app/save_notice.hpp"
#include "engine/core/world.hpp"
#include "engine/store/prefs.hpp"

namespace kb {
class SceneLoader;
class Window;
class RenderSystem;
class GlDraw2D;
}  // namespace kb

namespace kb::app {

// Registers every engine, package and game type that scene files may name.
void registerAllTypes();
// Where the game's data is when --assets does not say: beside an installed binary, else the sources'.
std::filesystem::path defaultAssetsDir();
// The compiled message catalogs: assets/locale/ when installed, else the build's locale/ folder.
std::filesystem::path localeDir(const std::filesystem::path& assetsDir);
// The folder of the player's store: --data-dir, else the user's data folder (empty when the
// environment names none: no HOME and no XDG_DATA_HOME).
std::filesystem::path dataDirOf(const Options& options);
// The game's log: in the --data-dir folder when one is given, else $XDG_STATE_HOME/kerbside/, else
// $HOME/.local/state/kerbside/ (empty when the environment names none).
std::filesystem::path logFileOf(const Options& options);
// What the user must do when the environment names no folder for the progress, or empty when it does.
std::string missingHomeError(const Options& options);
// The session's first log line: version, build, platform and renderer.
std::string sessionHeader(const std::string& renderer);

class GameApp {
public:
    explicit GameApp(Options options);
    ~GameApp();

    // Opens the log and the store, loads the scene list and assets, then the start scene (index 0).
    // False, with every reason logged, when the game's data has errors.
    bool start();
    // Opens the window before start(); false with `error` (no display, no OpenGL) otherwise.
    bool openWindow(std::string& error);
    // One frame: the window's events, the world's frame (fixed step, or the real frame time in a
    // windowed run without a script or --frame-step), drawing, and --screenshot once it is due.
    void frame();
    // Frames of game time are fixed: headless, scripted or --frame-step runs give the same state.
    bool fixedStep() const;
    // Null in a headless run.
    RenderSystem* renderer() const { return renderer_; }
    Window* window() const { return window_.get(); }
    // Set when --screenshot could not be written.
    const std::string& screenshotError() const { return screenshotError_; }

    World& world() { return *world_; }
    PrefsStore& prefs() { return prefs_; }
    const SaveNotice& saveNotice() const { return saveNotice_; }
    const Options& options() const { return options_; }
    const std::filesystem::path& assetsDir() const { return assetsDir_; }
    double frameStep() const { return options_.frameStep; }

private:
    Options options_;
    // The SDK settings found at start, put back when the game ends (tests run many games in one process).
    adnet::Settings adnetBefore_;
    consent::Settings consentBefore_;
    analytics::Settings analyticsBefore_;
    bool linksLogged_ = false;  // links are logged, not opened (no window, or a script plays)
    std::filesystem::path assetsDir_;
    DataFolderLock folderLock_;  // held while the game runs: no reset moves the store from under it
    PrefsStore prefs_;
    SaveNotice saveNotice_;
    std::unique_ptr<World> world_;
    std::shared_ptr<SceneLoader> loader_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<GlDraw2D> draw2d_;
    RenderSystem* renderer_ = nullptr;
    long framesRun_ = 0;
    double lastFrame_ = -1;
    std::string screenshotError_;
};

}  // namespace kb::app
