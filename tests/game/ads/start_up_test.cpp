// The ads' start: consent before the ad network, the low-memory gate, the early exits of the start
// scene, the schedule of the first loads, and the analytics start-up.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/ads/ads_world.hpp"

namespace kb::game {
namespace {

using test::AdsWorld;

// The consent flow's outcomes: only a consent that allows ads starts the network, and only an error
// leaves the start scene early.
TEST(ConsentFlow, OnlyAllowedConsentStartsTheAdsAndOnlyErrorsLeaveTheStartScene) {
    struct Case {
        const char* name;
        consent::Settings::Fail fail;
        int status;
        consent::Settings::Answer answer;
        bool initialised, leavesAtOnce;
    };
    const Case cases[] = {
        {"consent obtained", consent::Settings::Fail::None, 3, consent::Settings::Answer::Consent, true,
         false},
        {"not required", consent::Settings::Fail::None, 1, consent::Settings::Answer::Consent, true, false},
        {"update error", consent::Settings::Fail::Update, 3, consent::Settings::Answer::Consent, false, true},
        {"form error", consent::Settings::Fail::Show, 2, consent::Settings::Answer::Consent, false, true},
        {"declined", consent::Settings::Fail::None, 2, consent::Settings::Answer::Decline, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdsWorld aw;
        aw.start.consentFlow = true;
        consent::Settings s;
        s.error = c.fail;
        s.status = c.status;
        s.answer = c.answer;
        consent::setSettings(s);
        aw.launch(false);
        aw.run(0.2);
        EXPECT_TRUE(aw.sdk("consent: ").empty()) << "the consent update waits a quarter of a second";
        // A screen that asks for ads before the consent answer gets none.
        aw.manager().showAdMobBannerTopLeft();
        aw.manager().showAdmobInterstitial();
        aw.manager().ShowAdmobRewardVideoRewardInter();
        aw.run(0.1);
        EXPECT_EQ(adnet::stats().requests, 0);
        aw.run(3);
        EXPECT_EQ(aw.w.activeSceneIndex(), c.leavesAtOnce ? 1 : 0);
        EXPECT_EQ(adnet::stats().initializeCalls, c.initialised ? 1 : 0);
        if (c.leavesAtOnce) {
            EXPECT_FALSE(aw.errors().empty()) << "the consent error is in the error log";
        }
        aw.run(8);
        EXPECT_EQ(adnet::stats().requests > 0, c.initialised) << "no ad request without consent";
    }
}

// With the gate on, 2047 MB is a low-end device and 2048 MB is not; with it off no device is.
TEST(LowMemoryGate, SmallDevicesGetNoAdsAndLeaveTheStartSceneAtOnce) {
    struct Case {
        int memory;
        bool gate;
        bool lowEnd;
    };
    for (const Case c : {Case{2047, true, true}, Case{2048, true, false}, Case{2047, false, false},
                         Case{512, false, false}}) {
        SCOPED_TRACE(std::to_string(c.memory) + (c.gate ? " MB, gate on" : " MB, gate off"));
        AdsWorld aw;
        setSystemMemoryOverrideMB(c.memory);
        aw.start.consentFlow = true;
        aw.configure = [&](AdsManager& m) {
            m.StopShowingAdsOnLowEndDevices = c.gate;
            m.minRamSize = 100;  // the manager sets its own threshold when it starts
        };
        AdsManager& m = aw.launch(false);
        EXPECT_EQ(m.minRamSize, 2048);
        EXPECT_FLOAT_EQ(m.deviceRam, static_cast<float>(c.memory));
        EXPECT_EQ(m.lowEndDevice(), c.lowEnd);
        aw.run(1.5);
        EXPECT_EQ(aw.w.activeSceneIndex(), c.lowEnd ? 1 : 0);
        EXPECT_EQ(adnet::stats().initializeCalls, c.lowEnd ? 0 : 1);
        // Every show and load does nothing on a low-end device; the hides still run.
        aw.forget();
        m.showAdMobBannerTopLeft();
        m.showAdmobInterstitial();
        m.LoadVideoAD();
        m.ShowAdmobRewardVideoRewardInter();
        m.ShowAdmobAppOpenAd();
        m.hideAdmobTopLeftBanner();
        aw.run(4);
        EXPECT_EQ(aw.sdk().empty(), c.lowEnd);
        if (c.lowEnd) {
            EXPECT_FALSE(m.CheckIfAdmobRewardVideoRewardInterIsLoaded());
        }
    }
}

// An early exit that comes after the splash has already moved on changes no scene: the player is not
// thrown a scene further.
TEST(ConsentFlow, AnAnswerAfterTheSplashHasLeftChangesNoScene) {
    AdsWorld aw;
    aw.start.consentFlow = true;
    aw.start.splash = true;
    consent::Settings s;
    s.error = consent::Settings::Fail::Update;
    s.latency = 6;  // the answer comes after the splash's 5 s
    consent::setSettings(s);
    aw.launch(false);
    aw.run(5.1);
    ASSERT_EQ(aw.w.activeSceneName(), "MainMenu");
    aw.run(3);
    EXPECT_EQ(aw.w.activeSceneName(), "MainMenu");

    // The low-memory exit likewise: the manager lives on, but the scene it started in is gone.
    AdsWorld low;
    setSystemMemoryOverrideMB(1024);
    low.configure = [](AdsManager& m) { m.StopShowingAdsOnLowEndDevices = true; };
    low.launch(false);
    low.w.loadSceneNow(1);
    low.manager().InitializeAdmob();
    low.run(1);
    EXPECT_EQ(low.w.activeSceneName(), "MainMenu");
}

TEST(AdIds, EmptyIdsAreFilledWithTheTestIdsAndOthersAreKept) {
    AdsWorld aw;
    AdsManager& m = aw.launch(false);
    m.admobBannerIds = {"", "banner-b", ""};
    m.admobInterstitialIds = {"", "", "inter-c"};
    m.admobRewardedInterstitialID = "";
    m.admobRewardedVideoID = "video";
    m.appOpenAdID = "";
    m.checkForAdIds();
    EXPECT_EQ(m.admobBannerIds,
              (std::vector<std::string>{"ca-app-pub-3940256099942544/6300978111", "banner-b", ""}));
    EXPECT_EQ(m.admobInterstitialIds,
              (std::vector<std::string>{"ca-app-pub-3940256099942544/1033173712",
                                        "ca-app-pub-3940256099942544/1033173712", "inter-c"}));
    EXPECT_EQ(m.admobRewardedInterstitialID, "ca-app-pub-3940256099942544/5354046379");
    EXPECT_EQ(m.admobRewardedVideoID, "video");
    EXPECT_EQ(m.appOpenAdID, "ca-app-pub-3940256099942544/3419835294") << "the app-open fill-in id";

    m.admobBannerIds.clear();
    m.checkForAdIds();
    EXPECT_TRUE(m.admobBannerIds.empty());
}

// The first loads after the network is ready: app-open at once, the interstitial slots 0.5 s apart,
// the rewarded video at 5 s and the rewarded interstitial at 6 s; at time scale 0 only the app-open
// load goes out.
TEST(StartUpSchedule, FirstLoadsGoOutInOrderAndWaitWhileTimeStandsStill) {
    for (bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "time scale 0" : "time scale 1");
        AdsWorld aw;
        aw.configure = [](AdsManager& m) {
            m.showAppOpenAd = true;
            m.admobInterstitialIds = {"i0", "i1", "i2", "i3", "i4"};
            m.admobRewardedVideoID = "video";
            m.admobRewardedInterstitialID = "rinter";
            m.appOpenAdID = "open";
        };
        AdsManager& m = aw.launch(false);
        m.InitializeAdmob();
        if (frozen) aw.w.clock().setTimeScale(0);
        // Frames counted from the one in which the network reports that it is ready.
        std::vector<std::pair<std::string, long>> loads;
        long ready = -1;
        for (long frame = 0; frame <= 8 * 60; ++frame) {
            aw.w.frame(0);
            for (const std::string& l : aw.sdk()) {
                if (l == "initialized") ready = frame;
                if (l.starts_with("load ") && !l.starts_with("load failed"))
                    loads.emplace_back(l, frame - ready);
            }
        }
        ASSERT_GE(ready, 0);
        const std::vector<std::pair<std::string, long>> all = {
            {"load app-open open", 0},     {"load interstitial i0", 30},
            {"load interstitial i1", 60},  {"load interstitial i2", 90},
            {"load interstitial i3", 120}, {"load interstitial i4", 150},
            {"load rewarded video", 300},  {"load rewarded-interstitial rinter", 360},
        };
        const std::vector<std::pair<std::string, long>> expected =
            frozen ? std::vector<std::pair<std::string, long>>{all[0]} : all;
        EXPECT_EQ(loads, expected);
    }
}

TEST(StartUpSchedule, TheAppOpenAdIsLeftOutWhenSwitchedOff) {
    AdsWorld aw;
    AdsManager& m = aw.launch(false);
    m.InitializeAdmob();
    aw.run(8);
    for (const std::string& l : aw.sdk()) EXPECT_FALSE(l.starts_with("load app-open")) << l;
    m.wentToBackground = true;
    aw.w.setApplicationPaused(true);
    aw.w.setApplicationPaused(false);
    aw.run(1);
    for (const std::string& l : aw.sdk()) EXPECT_FALSE(l.find("app-open") != std::string::npos) << l;
}

// The consent form is shown while consent is required, and a fresh one is loaded after each.
TEST(ConsentForm, IsShownWhileRequiredAndReloadedAfterEachShow) {
    for (int status : {2, 3}) {
        SCOPED_TRACE(status);
        AdsWorld aw;
        aw.start.formCycle = true;
        consent::Settings s;
        s.status = status;
        consent::setSettings(s);
        aw.launch(false);
        aw.run(4);
        const std::vector<std::string> lines = aw.sdk("consent: ");
        const auto shows = std::count_if(lines.begin(), lines.end(),
                                         [](const std::string& l) { return l.starts_with("show form"); });
        if (status == 2) {
            EXPECT_GE(shows, 1);
        } else {
            EXPECT_EQ(shows, 0);
        }
        EXPECT_EQ(aw.w.activeSceneIndex(), 0) << "the form cycle loads no scene";
    }
}

// Consent required (every player in the EEA) with both consent scripts in the start scene: the debug
// form cycle's form is up first, the consent flow's waits for it instead of failing, one form is on
// screen at a time, and the player's consent starts the ads.
TEST(ConsentForm, TheTwoScriptsShowOneFormAtATimeAndConsentStartsTheAds) {
    AdsWorld aw;
    aw.start.formCycle = true;
    aw.start.consentFlow = true;
    consent::Settings s;
    s.status = 2;
    s.answer = consent::Settings::Answer::Wait;
    consent::setSettings(s);
    aw.launch(false);
    int forms = 0;
    for (int i = 0; i < 60 * 3; ++i) {
        aw.run(1.0 / 60);
        if (consent::formOnScreen()) ++forms;
    }
    ASSERT_TRUE(consent::formOnScreen());
    EXPECT_EQ(adnet::stats().initializeCalls, 0) << "no ads before the answer";
    EXPECT_EQ(aw.w.activeSceneIndex(), 0) << "the second form waits: no error, no early exit";
    EXPECT_EQ(aw.w.activeSceneIndex(), 0);
    ASSERT_TRUE(consent::answerForm(true));
    aw.run(5);
    EXPECT_FALSE(consent::formOnScreen()) << "no second form after the answer";
    EXPECT_EQ(adnet::stats().initializeCalls, 1) << "consent given: the ads start";
    const std::vector<std::string> lines = aw.sdk("consent: ");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "form on screen"), 1) << "one form in all";
    for (const std::string& l : lines) EXPECT_FALSE(l.starts_with("failed")) << l;
}

TEST(Analytics, GameStartedIsRecordedOnEachStartWhenTheDependenciesAreThere) {
    struct Case {
        int status;
        int events;
        const char* error;
    };
    for (const Case c :
         {Case{0, 2, nullptr}, Case{3, 0, "Could not resolve all Firebase dependencies: missing"}}) {
        SCOPED_TRACE(c.status);
        AdsWorld aw;
        aw.start.analytics = true;
        analytics::Settings s;
        s.status = c.status;
        analytics::setSettings(s);
        const std::size_t before = analytics::recordedEvents().size();
        aw.launch(false);
        aw.run(1);
        aw.w.loadSceneNow(0);  // the scene that holds the script starts again
        aw.run(1);
        const std::vector<std::string> events = analytics::recordedEvents();
        EXPECT_EQ(static_cast<int>(events.size() - before), c.events);
        for (std::size_t i = before; i < events.size(); ++i) EXPECT_EQ(events[i], "Game_Started");
        const std::vector<LogLine> lines = Log::takeSince(aw.cursor);
        const auto count = [&](LogLine line) { return std::count(lines.begin(), lines.end(), line); };
        EXPECT_EQ(count({LogLevel::Info, "Dependicies Found"}), c.events);
        if (c.error) {
            EXPECT_EQ(count({LogLevel::Error, c.error}), 2);
        }
    }
}

}  // namespace
}  // namespace kb::game
