#pragma once
// How the simulated ad network behaves: set once from the command line (--adnet fill=1,latency=0.5)
// or by tests, never random. Seconds are unscaled game seconds.
#include <optional>
#include <string>
#include <string_view>

namespace kb::adnet {

struct Settings {
    bool fill = true;        // fill=1|0: every load gets an ad, or every load fails with "no fill"
    double latency = 0.5;    // latency=S: from a load (or initialise) to its completion
    bool loadError = false;  // loaderror=1: every load fails with a network error instead
    bool showError = false;  // showerror=1: every full-screen show fails (full-screen content failed)
    double expiry = 3600;    // expiry=S: a loaded full-screen ad can no longer show after S (0: never)
    double closeButton = 3;  // button=S: the close button of a full-screen ad appears after S
    // close=S: a shown full-screen ad closes by itself after S, as a player who is not at the window
    // would close it (0: only its button closes it; the kerbside window run with a player sets 0).
    double autoClose = 3;
    // The publisher's frequency cap on interstitials, as real networks offer it: cap=S, at least S
    // between two interstitials on screen; capstart=S, none in the first S of the session (0: off).
    // A show the cap stops shows nothing and is logged as refused; the ad stays as it was. Off in a
    // network a test makes; the game's command line sets kGameInterstitialGap and ...Start.
    double interstitialGap = 0;
    double interstitialStart = 0;
    bool operator==(const Settings&) const = default;
};

inline constexpr double kGameInterstitialGap = 90;
inline constexpr double kGameInterstitialStart = 60;

// The settings in force for every network made from now on, and for the current one.
const Settings& settings();
void setSettings(const Settings& s);

// Parses "key=value,key=value" over `base` (keys as above). Returns the error on a bad key or value.
std::optional<std::string> parseSettings(std::string_view text, Settings& base);
// The keys with their meaning, for --help.
const char* settingsHelp();

}  // namespace kb::adnet
