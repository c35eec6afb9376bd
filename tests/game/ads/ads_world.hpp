#pragma once
// A small world for the ads: a start scene with the ads manager (and, when asked, the consent flow and
// the splash), an empty main menu and a third scene, frames of 1/60 s, and the ad network, consent
// and analytics stand-ins set as the test needs. What the stand-ins are told is read back from their
// log lines.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "game/ads/ads_manager.hpp"
#include "game/ads/ump_manager.hpp"
#include "game/missions/register.hpp"
#include "game/state/splash.hpp"
#include "packages/adnet/adnet.hpp"
#include "packages/analytics/analytics.hpp"
#include "packages/consent/consent.hpp"
#include "tests/support/engine_guards.hpp"
#include "tests/support/game_guards.hpp"

namespace kb::test {

// The stand-ins' settings are process-wide: each test starts from the defaults and leaves them so.
class SdkSettingsGuard : Guard {
public:
    SdkSettingsGuard()
        : adnet_(adnet::settings()), consent_(consent::settings()), analytics_(analytics::settings()) {
        reset();
    }
    ~SdkSettingsGuard() {
        adnet::setSettings(adnet_);
        consent::setSettings(consent_);
        analytics::setSettings(analytics_);
    }
    static void reset() {
        adnet::Settings a;
        a.autoClose = 3;
        adnet::setSettings(a);
        consent::setSettings(consent::Settings{});
        analytics::setSettings(analytics::Settings{});
    }

private:
    adnet::Settings adnet_;
    consent::Settings consent_;
    analytics::Settings analytics_;
};

struct AdsWorld {
    // What the start scene holds besides the manager.
    struct Start {
        bool consentFlow = false;  // UmpManager
        bool splash = false;
        bool formCycle = false;  // GDPRScript
        bool analytics = false;  // FireBaseCustomScript
    };

    QuietLog quietLog;
    GameStateGuard gameState;
    DeviceGuard device;
    SdkSettingsGuard sdkSettings;
    World w;
    Start start;
    // Sets the manager's configuration as the scene would, before it starts.
    std::function<void(game::AdsManager&)> configure = [](game::AdsManager&) {};
    std::size_t cursor = 0;

    AdsWorld() {
        game::registerGameTypes();
        w.clock().setFixedFrameStep(1.0 / 60);
        w.setSceneList({"Start", "MainMenu", "Level_selection"});
        w.setSceneBuilder([this](World& world, int index) {
            world.beginBuild(index);
            if (index == 0) {
                auto* m = world.addComponent<game::AdsManager>(world.createObject("AdsManager"));
                configure(*m);
                if (start.consentFlow) world.addComponent<game::UmpManager>(world.createObject("UmpManager"));
                if (start.splash) world.addComponent<game::splash>(world.createObject("Splash"));
                if (start.formCycle) world.addComponent<game::GDPRScript>(world.createObject("GDPRScript"));
                if (start.analytics)
                    world.addComponent<game::FireBaseCustomScript>(world.createObject("FireBase"));
            } else {
                world.createObject(index == 1 ? "Menu" : "Selection");
            }
            world.commitBuild();
            return true;
        });
        cursor = Log::total();
    }

    // Loads the start scene and runs its first frame, so the manager has started. With `startAds`
    // the ads are started as consent would start them, without the first loads of the start-up
    // schedule, so a test sees only what it asks for.
    game::AdsManager& launch(bool startAds = true) {
        w.loadSceneNow(0);
        w.frame(0);
        game::AdsManager& m = manager();
        if (!startAds) return m;
        const bool appOpen = m.showAppOpenAd;
        m.showAppOpenAd = false;
        m.InitializeAdmob();
        for (int i = 0; i < 600 && adnet::stats().initialized == 0; ++i) w.frame(0);
        for (const char* op : {"LoadVideoAD", "loadAdmobRewardedInterstitial", "loadAdMobInterstital0",
                               "loadAdMobInterstital1", "loadAdMobInterstital2", "loadAdMobInterstital3",
                               "loadAdMobInterstital4"})
            m.cancelInvoke(op);
        m.showAppOpenAd = appOpen;
        forget();
        return m;
    }
    game::AdsManager& manager() { return *game::AdsManager::instance.get(); }

    void run(double seconds) {
        const long n = std::lround(seconds * 60);
        for (long i = 0; i < n; ++i) w.frame(0);
    }
    // Runs until the network has delivered what it was asked for (its latency is 0.5 s by default).
    void settle() { run(1); }

    // The stand-ins' lines since the last call, without their "adnet: " (or "consent: ") prefix, and
    // without the can-show questions, which say nothing of what was asked.
    std::vector<std::string> sdk(const std::string& prefix = "adnet: ") {
        std::vector<std::string> out;
        for (const LogLine& l : Log::takeSince(cursor))
            if (l.level == LogLevel::Info && l.text.starts_with(prefix) &&
                !l.text.starts_with(prefix + "can-show"))
                out.push_back(l.text.substr(prefix.size()));
        return out;
    }
    std::vector<std::string> errors() {
        std::vector<std::string> out;
        for (const LogLine& l : Log::takeSince(cursor))
            if (l.level == LogLevel::Error) out.push_back(l.text);
        return out;
    }
    void forget() { cursor = Log::total(); }
};

}  // namespace kb::test
