// kerbside: starts the game. --headless runs the game loop without a window; --script drives it;
// --autoplay lets it play itself.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include "app/automation.hpp"
#include "app/autoplay.hpp"
#include "app/game_app.hpp"
#include "app/options.hpp"
#include "app/reset_progress.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/sdl_window.hpp"
#include "engine/platform/web.hpp"

namespace {
std::atomic<bool> g_stop{false};

// A data folder of the run's own, removed when it ends: a demo leaves the player's progress and cash as
// they were.
struct ScratchDataDir {
    std::filesystem::path path;
    ~ScratchDataDir() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    bool make(std::string& error) {
        std::string templ = (std::filesystem::temp_directory_path() / "kerbside-autoplay-XXXXXX").string();
        if (!mkdtemp(templ.data())) {
            error = "cannot make a data folder for autoplay under " +
                    std::filesystem::temp_directory_path().string();
            return false;
        }
        path = templ;
        return true;
    }
};
void onSignal(int) {
    g_stop = true;
}
}  // namespace

int main(int argc, char** argv) {
    using namespace kb::app;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = parseOptions(args, error);
    if (!options) {
        std::cerr << "kerbside: " << error << "\n" << fullUsage();
        return 2;
    }
    if (options->help) {
        std::cout << fullUsage();
        return 0;
    }
    if (options->version) {
        std::cout << "kerbside " << KERBSIDE_VERSION << "\n";
        return 0;
    }
    if (const std::string missing = missingHomeError(*options); !missing.empty() && !options->autoplay) {
        std::cerr << "kerbside: " << missing << "\n";
        return 1;
    }
    if (!options->dataDir.empty() || !options->autoplay) {
        if (const std::string tooLong = kb::PrefsStore::folderProblem(dataDirOf(*options));
            !tooLong.empty()) {
            std::cerr << "kerbside: " << tooLong << "; give a shorter --data-dir\n";
            return 1;
        }
    }
    kb::Log::setVerbose(options->verbose);
    kb::Log::catchFatalSignals();
    if (options->resetProgress) {
        Ask ask;
        if (!options->headless)
            ask = [](const std::string& question) {
                return kb::askInDialog("Kerbside", question, "Start over", "Keep my progress");
            };
        return resetProgress(dataDirOf(*options), ask, std::cin, std::cout, std::cerr);
    }

    std::ifstream scriptFile;
    std::istream* script = nullptr;
    if (options->script == "-") {
        // Descriptor 0 itself: /dev/stdin cannot be opened again for a socket, nor for a pipe made by
        // another user's process.
        script = &std::cin;
    } else if (!options->script.empty()) {
        scriptFile.open(options->script);
        if (!scriptFile) {
            std::cerr << "kerbside: cannot read script \"" << options->script << "\"\n";
            return 2;
        }
        script = &scriptFile;
    }

    ScratchDataDir scratch;  // outlives the game, which keeps its store open
    if (options->autoplay && options->dataDir.empty()) {
        if (!scratch.make(error)) {
            std::cerr << "kerbside: " << error << "\n";
            return 1;
        }
        options->dataDir = scratch.path.string();
    }
    // In the browser the game outlives main(): the page calls its frames after main has returned.
    auto owned = std::make_unique<GameApp>(*options);
    GameApp& app = *owned;
    if (!options->headless) {
        std::string why;
        if (!app.openWindow(why)) {
            // One line, whatever SDL said: a script watching for it sees the way out.
            for (char& c : why)
                if (c == '\n' || c == '\r') c = ' ';
            std::cerr << "kerbside: cannot open a window (" << why
                      << "); use --headless to play without one, --headless --autoplay to have the game "
                         "play every level by itself and report each, or SDL_VIDEODRIVER=offscreen to draw "
                         "without a display\n";
            return 1;
        }
    }
    // An autoplay's report is the output; the log's lines go to its file only.
    if (options->autoplay) kb::Log::setEcho(false);
    if (!app.start()) {
        std::cerr << "kerbside: the game's data has errors (listed above); not starting\n";
        return 1;
    }
    if (script) {
        Automation automation(app, std::cout, std::cerr);
        const int status = automation.run(*script, options->script == "-" ? "stdin" : options->script);
        return status == 0 && !app.screenshotError().empty() ? 1 : status;
    }

    if (kb::web::kBuild) {
        // One frame per animation frame of the page (a hidden page gets none, and the frame of a paused
        // window only reads events). The game lives until the page goes.
        owned.release();
        kb::web::exposeGameClock([&app] { return app.world().clock().now(); });
        kb::web::runFrames([&app] {
            app.frame();
            return !app.world().quitRequested();
        });
        return 0;
    }

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    auto step = std::chrono::duration<double>(app.frameStep());
    if (options->autoplay) {
        Autoplay autoplay(app, std::cout);
        const int status = autoplay.run(
            [&] {
                app.frame();
                // Headless it runs as fast as it can; the window's vsync paces a demo, and minimised
                // nothing does.
                if (app.window() && app.window()->paused()) std::this_thread::sleep_for(step);
            },
            [] { return g_stop.load(); });
        return status;
    }

    // No script: run in real time until the game quits or we are told to stop.
    auto next = std::chrono::steady_clock::now();
    while (!g_stop && !app.world().quitRequested()) {
        app.frame();
        if (app.window()) {
            // Vsync paces the window; minimised, nothing does.
            if (app.window()->paused()) std::this_thread::sleep_for(step);
            continue;
        }
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(step);
        std::this_thread::sleep_until(next);
    }
    if (!app.screenshotError().empty()) {
        std::cerr << "kerbside: " << app.screenshotError() << "\n";
        return 1;
    }
    return 0;
}
