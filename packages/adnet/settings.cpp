/*
 * Holds the one Settings value shared by the whole process and turns option text into such a
 * value. Parsing never touches the shared value: the caller passes a base, gets it back changed,
 * and must hand it to setSettings() for it to take effect. Nothing here locks.
 */
#include "packages/adnet/settings.hpp"

#include "engine/platform/option_list.hpp"

namespace kb::adnet {

namespace {
Settings g_adnetSettings;
}

// Returns a reference to the shared value, so a caller that keeps it sees later changes; copy it
// to keep a snapshot.
const Settings& settings() {
    return g_adnetSettings;
}
void setSettings(const Settings& s) {
    g_adnetSettings = s;
}

std::optional<std::string> parseSettings(std::string_view text, Settings& base) {
    // Pairs are applied to a copy, and base is written only after all have passed.
    // "fill=0,speed=2" returns the unknown key error and leaves the fill of base as it was.
    Settings s = base;
    auto error = options::forEachPair(
        text, [&](std::string_view key, std::string_view value) -> std::optional<std::string> {
            if (key == "fill") return options::flag(key, value, s.fill);
            if (key == "latency") return options::seconds(key, value, s.latency, 600);
            if (key == "loaderror") return options::flag(key, value, s.loadError);
            if (key == "showerror") return options::flag(key, value, s.showError);
            if (key == "expiry") return options::seconds(key, value, s.expiry);
            if (key == "button") return options::seconds(key, value, s.closeButton, 600);
            if (key == "close") return options::seconds(key, value, s.autoClose, 600);
            if (key == "cap") return options::seconds(key, value, s.interstitialGap, 3600);
            if (key == "capstart") return options::seconds(key, value, s.interstitialStart, 3600);
            // A new key needs a branch above, a place in this list and an entry in settingsHelp().
            return "unknown key \"" + std::string(key) +
                   "\" (fill, latency, loaderror, showerror, expiry, button, close, cap, capstart)";
        });
    if (error) return error;
    base = s;
    return std::nullopt;
}

// The defaults are typed into the text, so they must be kept in step by hand. Those for cap and
// capstart, 90 and 60, match kGameInterstitialGap and kGameInterstitialStart, not the zeros a
// plain Settings starts with.
const char* settingsHelp() {
    return "  --adnet KEY=V,...     the simulated ad network: fill=1|0 (every load filled, or none),\n"
           "                        latency=S (a load's answer after S, default 0.5), loaderror=1 (loads\n"
           "                        fail with a network error), showerror=1 (full-screen shows fail),\n"
           "                        expiry=S (a loaded ad no longer shows after S, 0 never; default 3600),\n"
           "                        button=S (the close button after S, default 3), close=S (a shown ad\n"
           "                        closes itself after S, 0 never; default 3 with no player, else 0),\n"
           "                        cap=S (at least S between two interstitials, default 90, 0 off),\n"
           "                        capstart=S (no interstitial in the session's first S, default 60)\n";
}

}  // namespace kb::adnet
