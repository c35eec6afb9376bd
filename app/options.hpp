#pragma once
// The kerbside command line.
#include <optional>
#include <string>
#include <vector>

#include "packages/adnet/settings.hpp"
#include "packages/analytics/settings.hpp"
#include "packages/consent/settings.hpp"

namespace kb::app {

// A finer step would make a second of game time more frames than a run can play.
inline constexpr double kMinFrameStep = 0.0001;

struct Options {
    bool headless = false;
    double frameStep = 1.0 / 60;
    bool frameStepGiven = false;
    std::optional<unsigned long long> seed;
    std::string script;  // a file, or "-" for standard input
    std::string assetsDir;
    std::string dataDir;
    std::optional<int> deviceRamMB;
    std::string clock;       // local clock start, "2026-12-29T10:00:00"
    std::string screenshot;  // a PNG written after screenshotAfter frames, then the game ends
    long screenshotAfter = 60;
    std::optional<bool> fullscreen;  // --fullscreen / --windowed, else the stored choice
    bool autoplay = false;           // the game plays itself through every level
    double autoplayLimit = 900;      // game seconds one screen or level may take in autoplay
    bool resetProgress = false;      // ask, then move the store aside and end
    bool verbose = false;            // debug lines on standard error too
    bool version = false;
    bool help = false;
    // The stand-in SDKs (--adnet, --consent, --analytics). With no player at the window (headless, a
    // script, autoplay) a shown ad closes itself after 3 s and a consent form is answered "consent",
    // as a player would; otherwise both wait for a tap.
    adnet::Settings adnet;
    consent::Settings consent;
    analytics::Settings analytics;
};

// Parses argv; on a bad command line returns nullopt and fills `error`.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
const char* usage();
// usage() and the keys of the SDK options, for --help.
std::string fullUsage();

}  // namespace kb::app
