// The full-screen formats: interstitial slots and their reloads, the rewarded formats, the app-open ad
// on return from the background with the banners stepping aside, and no ad ever let go undestroyed.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/ads/ads_world.hpp"

namespace kb::game {
namespace {

using test::AdsWorld;

// The SDK's lines that start with `what`, with the frame (from the first) at which each came.
struct Timeline {
    // Each entry is a log line and its frame, counted from 1 within one runFrames call. At 60
    // frames a second, something due after half a second carries 30.
    std::vector<std::pair<std::string, long>> lines;
    // Keeps the lines in order but drops their frames, so tests that check timing read the pairs
    // themselves.
    std::vector<std::string> only(const std::string& what) const {
        std::vector<std::string> out;
        for (const auto& [l, f] : lines)
            if (l.starts_with(what)) out.push_back(l);
        return out;
    }
};
// Reads the log after each frame so that every line gets the frame it came in. Lines written
// before the call and not yet read are counted under frame 1; call sdk() or forget() first to keep
// them out.
Timeline runFrames(AdsWorld& aw, double seconds) {
    Timeline t;
    const long n = std::lround(seconds * 60);
    for (long f = 1; f <= n; ++f) {
        aw.w.frame(0);
        for (std::string& l : aw.sdk()) t.lines.emplace_back(std::move(l), f);
    }
    return t;
}

// Gives every slot an id of its own, so a log line tells which slot it came from.
void fiveSlots(AdsManager& m) {
    m.admobInterstitialIds = {"i0", "i1", "i2", "i3", "i4"};
}

// The reloads are spaced 30 frames apart, the first half a second after the request. launch() has
// cancelled the start-up loads, so these five come from the show alone.
TEST(Interstitials, WithNoSlotReadyNothingShowsAndAllFiveReloadHalfASecondApart) {
    AdsWorld aw;
    aw.configure = fiveSlots;
    AdsManager& m = aw.launch();
    m.showAdmobInterstitial();
    const Timeline t = runFrames(aw, 3);
    EXPECT_TRUE(t.only("show").empty());
    const std::vector<std::pair<std::string, long>> expected = {
        {"load interstitial i0", 30},  {"load interstitial i1", 60},  {"load interstitial i2", 90},
        {"load interstitial i3", 120}, {"load interstitial i4", 150},
    };
    std::vector<std::pair<std::string, long>> loads;
    for (const auto& l : t.lines)
        if (l.first.starts_with("load interstitial")) loads.push_back(l);
    EXPECT_EQ(loads, expected);
}

// Slot 2 is loaded before slot 0, so showing i0 proves that the slot number decides and not the
// order of loading.
TEST(Interstitials, TheLowestReadySlotShowsAndEveryReloadReplacesWhatItsSlotHolds) {
    AdsWorld aw;
    aw.configure = fiveSlots;
    AdsManager& m = aw.launch();
    m.loadAdMobInterstital2();
    m.loadAdMobInterstital0();
    aw.settle();
    aw.forget();
    m.showAdmobInterstitial();
    EXPECT_EQ(aw.sdk(), std::vector<std::string>{"show interstitial i0"});
    // 1.6 s is 96 frames: enough to reach slot 2's reload at frame 90, but short of slot 3's at
    // 120.
    const Timeline t = runFrames(aw, 1.6);
    // Slot 2's ready ad goes with its reload, 1.5 s after the show.
    const auto& l = t.lines;
    const auto destroy2 =
        std::find_if(l.begin(), l.end(), [](auto& x) { return x.first == "destroy interstitial i2"; });
    ASSERT_NE(destroy2, l.end());
    EXPECT_EQ(destroy2->second, 90);
    // The destroy has to come directly before the new load, so the slot gives its old ad back
    // before it asks for another.
    EXPECT_TRUE(std::next(destroy2) != l.end() && std::next(destroy2)->first == "load interstitial i2");
}

// Counted from the first request, its loads fall at frames 30, 60, 90, 120 and 150, and those of
// the second, made at frame 60, at 90, 120, 150, 180 and 210. The second run covers frames 61 to
// 240, so it sees slot 4 twice, at 150 and 210, but slot 1 once, at 120.
TEST(Interstitials, TwoRequestsWithinTheirReloadsEachScheduleFive) {
    AdsWorld aw;
    aw.configure = fiveSlots;
    AdsManager& m = aw.launch();
    m.showAdmobInterstitial();
    runFrames(aw, 1);
    m.showAdmobInterstitial();  // may show slot 0, loaded meanwhile
    const Timeline t = runFrames(aw, 3);
    // Each request's five reloads run; the close of a shown ad would add more, and none closed yet.
    EXPECT_EQ(t.only("load interstitial i4").size(), 2u);
    EXPECT_EQ(t.only("load interstitial i1").size(), 1u) << "the first request's slot 1 load came before";
    EXPECT_EQ(adnet::stats().droppedUndestroyed, 0);
}

// A slot with no id in the list makes no request, so two ids give two loads. Test mode ignores the
// list and loads all five slots with the same test id.
TEST(Interstitials, UnitIdsOfTheSlots) {
    struct Case {
        const char* name;
        std::vector<std::string> ids;
        bool testMode;
        std::vector<std::string> loads;
    };
    const std::string t = "ca-app-pub-3940256099942544/1033173712";
    const Case cases[] = {
        {"two ids", {"i0", "i1"}, false, {"load interstitial i0", "load interstitial i1"}},
        {"test mode",
         {"i0", "i1"},
         true,
         {"load interstitial " + t, "load interstitial " + t, "load interstitial " + t,
          "load interstitial " + t, "load interstitial " + t}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdsWorld aw;
        aw.configure = [&](AdsManager& m) {
            m.admobInterstitialIds = c.ids;
            m.ShowTestAds = c.testMode;
        };
        AdsManager& m = aw.launch();
        m.tryToLoadAllInterstitials();
        EXPECT_EQ(runFrames(aw, 3).only("load interstitial"), c.loads);
    }
}

// Two loads of one slot under way at once: both ads arrive, the slot keeps the later, and the earlier
// is given back to the network rather than lost.
TEST(Interstitials, TheEarlierOfTwoRacingLoadsIsDestroyed) {
    AdsWorld aw;
    aw.configure = fiveSlots;
    adnet::Settings s = adnet::settings();
    // With a latency of 1 s, the second request, made after 0.5 s, goes out while the first is
    // still on its way.
    s.latency = 1;
    adnet::setSettings(s);
    AdsManager& m = aw.launch();
    m.loadAdMobInterstital0();
    aw.run(0.5);
    m.loadAdMobInterstital0();
    aw.run(2);
    const adnet::Stats st = adnet::stats();
    EXPECT_EQ(st.adsDelivered, 2);
    // Two ads arrived and one was destroyed, so the other must be the one the slot still holds.
    EXPECT_EQ(st.adsDestroyed, 1);
    EXPECT_EQ(st.droppedUndestroyed, 0);
    ASSERT_TRUE(m.interstitialAd0);
    EXPECT_FALSE(m.interstitialAd0->destroyed());
}

// The close of an interstitial reloads its slot and clears the background flag, so the return from
// the background that the ad caused brings no app-open ad on top.
TEST(Interstitials, TheCloseReloadsTheSlotAndNoAppOpenAdFollows) {
    AdsWorld aw;
    aw.configure = [](AdsManager& m) {
        fiveSlots(m);
        m.appOpenAdID = "open";
    };
    AdsManager& m = aw.launch();
    // An app-open ad is enabled and loaded so that one could really show on the return; otherwise
    // finding no "show app-open" line would prove nothing.
    m.showAppOpenAd = true;
    m.LoadAppOpenAd();
    m.loadAdMobInterstital0();
    aw.settle();
    m.showAdmobInterstitial();
    aw.w.setApplicationPaused(true);  // the ad took the player away
    aw.run(0.1);
    EXPECT_TRUE(m.isAdAlreadyShowing);
    EXPECT_TRUE(m.wentToBackground);
    aw.forget();
    // The ad closes first and the application resumes after it, with no frame between, so the
    // return is handled right beside the close.
    ASSERT_TRUE(adnet::closeFullScreen());
    aw.w.setApplicationPaused(false);
    const Timeline t = runFrames(aw, 1);
    EXPECT_FALSE(m.wentToBackground);
    EXPECT_FALSE(m.isAdAlreadyShowing);
    // Slot 0 reloads twice: at once for the close, and by the show's own reload half a second on.
    EXPECT_EQ(t.only("destroy interstitial i0").size(), 2u);
    EXPECT_EQ(t.only("load interstitial i0").size(), 2u);
    // Stops the test before the indexing below could run past the end. The order matters there:
    // the shown ad is destroyed after its close, not while it is still up.
    ASSERT_GE(t.lines.size(), 3u);
    EXPECT_EQ(t.lines[1].first, "closed interstitial i0");
    EXPECT_EQ(t.lines[2].first, "destroy interstitial i0");
    EXPECT_TRUE(t.only("show app-open").empty());
    EXPECT_EQ(adnet::stats().maxFullScreenOnScreen, 1);
}

TEST(Rewarded, ShowingWithNeitherReadyLoadsTheVideoAtOnceAndTheRewardedInterstitialASecondLater) {
    AdsWorld aw;
    aw.configure = [](AdsManager& m) {
        m.admobRewardedVideoID = "video";
        m.admobRewardedInterstitialID = "rinter";
    };
    AdsManager& m = aw.launch();
    EXPECT_FALSE(m.CheckIfAdmobRewardVideoRewardInterIsLoaded());
    m.ShowAdmobRewardVideoRewardInter();
    // The video is requested inside the call itself, before any frame has run.
    EXPECT_EQ(aw.sdk(), std::vector<std::string>{"load rewarded video"});
    const Timeline t = runFrames(aw, 1.5);
    // Requiring exactly one line also makes sure that the loop below reaches its frame check; with
    // no match it would pass without testing anything.
    ASSERT_EQ(t.only("load rewarded-interstitial").size(), 1u);
    for (const auto& [l, f] : t.lines)
        if (l.starts_with("load rewarded-interstitial")) {
            EXPECT_EQ(f, 60);
        }
    EXPECT_TRUE(m.CheckIfAdmobRewardVideoRewardInterIsLoaded());
}

// Both rewarded formats are loaded again after every close, and a watched one grants nothing.
TEST(Rewarded, EachFormatReloadsAfterItsClose) {
    // Member pointers let both formats go through the same steps. The reload texts hold format and
    // unit id: "load rewarded video" is the rewarded format with the id "video", and does not
    // match the "rewarded-interstitial" lines.
    struct Case {
        const char* name;
        void (AdsManager::*load)();
        void (AdsManager::*show)();
        const char* reload;
    };
    for (const Case& c :
         {Case{"rewarded video", &AdsManager::LoadVideoAD, &AdsManager::ShowAdmobRewardedVideoAd,
               "load rewarded video"},
          Case{"rewarded interstitial", &AdsManager::loadAdmobRewardedInterstitial,
               &AdsManager::ShowAdmobRewardedInterstitial, "load rewarded-interstitial rinter"}}) {
        SCOPED_TRACE(c.name);
        AdsWorld aw;
        aw.configure = [](AdsManager& m) {
            m.admobRewardedVideoID = "video";
            m.admobRewardedInterstitialID = "rinter";
        };
        AdsManager& m = aw.launch();
        (m.*c.load)();
        aw.settle();
        (m.*c.show)();
        aw.run(0.1);
        EXPECT_TRUE(m.isAdAlreadyShowing);
        aw.forget();
        const Timeline t = runFrames(aw, 4);  // watched to its end: the close comes after 3 s
        EXPECT_FALSE(m.isAdAlreadyShowing);
        EXPECT_EQ(t.only("reward").size(), 1u);
        EXPECT_EQ(t.only(c.reload).size(), 1u);
        EXPECT_EQ(adnet::stats().droppedUndestroyed, 0);
    }
}

TEST(Rewarded, ShowingTheVideoWithNothingLoadedStartsALoadOnly) {
    AdsWorld aw;
    aw.configure = [](AdsManager& m) { m.admobRewardedVideoID = "video"; };
    AdsManager& m = aw.launch();
    EXPECT_FALSE(m.CheckIfAdmobRewardedVideoIsReady());
    EXPECT_TRUE(aw.sdk().empty()) << "the check with nothing held starts no load";
    m.ShowAdmobRewardedVideoAd();
    EXPECT_EQ(aw.sdk(), std::vector<std::string>{"load rewarded video"});
    aw.settle();
    // The ad that arrives after the request stays in store: a show that found nothing is not made
    // good later, when the player may be doing something else.
    EXPECT_FALSE(adnet::fullScreenOnScreen());
}

// The app-open ad on return from the background.
struct AppOpenWorld : AdsWorld {
    // The base constructor sets up the scene builder but loads no scene, so this replaces
    // configure in time for launch(). While it starts the ads, launch() turns showAppOpenAd off
    // and then restores it, so tests that need a ready ad load one themselves.
    AppOpenWorld() {
        configure = [](AdsManager& m) {
            m.showAppOpenAd = true;
            m.appOpenAdID = "open";
        };
    }
    // Pauses and resumes with no frame between, so the wait before the ad can be counted from the
    // next frame.
    void leaveAndReturn() {
        w.setApplicationPaused(true);
        w.setApplicationPaused(false);
    }
};

TEST(AppOpen, AReturnShowsAReadyAdWithTheBannersSteppingAsideUntilItCloses) {
    AppOpenWorld aw;
    AdsManager& m = aw.launch();
    m.LoadAppOpenAd();
    m.showAdMobBannerTopLeft();
    m.showAdMobBannerTopRight();
    aw.settle();
    m.hideAdmobTopRightBanner();  // hidden by the game: stays hidden afterwards
    ASSERT_EQ(adnet::visibleBanners(360, 640).size(), 1u);
    aw.forget();
    aw.leaveAndReturn();
    // The wait of 0.15 s is 9 frames: 6 frames are too few, and the next run brings it to 12.
    aw.run(0.1);
    EXPECT_FALSE(adnet::fullScreenOnScreen()) << "the return waits 0.15 s";
    aw.run(0.1);
    ASSERT_TRUE(adnet::fullScreenOnScreen());
    EXPECT_EQ(adnet::fullScreenOnScreen()->format, adnet::FullScreenAd::Format::AppOpen);
    EXPECT_TRUE(adnet::visibleBanners(360, 640).empty());
    EXPECT_TRUE(m.isShowingAppOpenAd);
    EXPECT_TRUE(m.bannerViewTopLeftShowing) << "flags stay as they were";

    adnet::closeFullScreen();
    const Timeline t = runFrames(aw, 1);
    EXPECT_FALSE(m.isShowingAppOpenAd);
    EXPECT_FALSE(m.wentToBackground);
    const auto visible = adnet::visibleBanners(360, 640);
    // Both banner views still exist, but only the one that was on screen before the ad comes back;
    // the one the game had hidden must not reappear.
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0].position, adnet::Position::TopLeft);
    EXPECT_EQ(t.only("destroy app-open open").size(), 1u) << "the closed ad is given back";
    EXPECT_EQ(t.only("load app-open open").size(), 1u);
    EXPECT_EQ(adnet::stats().droppedUndestroyed, 0);
}

TEST(AppOpen, AReturnWithNoAdReadyLoadsOneForTheNextReturn) {
    AppOpenWorld aw;
    AdsManager& m = aw.launch();
    aw.leaveAndReturn();
    // The return finds no ad and asks for one; the full second lets it arrive before the second
    // return.
    const Timeline first = runFrames(aw, 1);
    EXPECT_EQ(first.only("load app-open").size(), 1u);
    EXPECT_TRUE(first.only("show").empty());
    EXPECT_TRUE(m.wentToBackground) << "a return that showed nothing leaves the flag for the next";
    aw.leaveAndReturn();
    EXPECT_EQ(runFrames(aw, 0.5).only("show app-open open").size(), 1u);
}

// The second return comes 6 frames after the first and starts the wait over. Had the first wait
// gone on, its load would appear at frame 3 of the timeline instead of 9, and a second load would
// follow.
TEST(AppOpen, TwoReturnsWithinTheWaitTryOnce) {
    AppOpenWorld aw;
    aw.launch();
    aw.leaveAndReturn();
    aw.run(0.1);
    aw.leaveAndReturn();
    const Timeline t = runFrames(aw, 1);
    EXPECT_EQ(t.only("load app-open").size(), 1u);
    EXPECT_EQ(t.lines.front().second, 9) << "0.15 s after the second return";
}

TEST(AppOpen, AReturnWhileTimeStandsStillWaitsForTheGameToGoOn) {
    AppOpenWorld aw;
    AdsManager& m = aw.launch();
    m.LoadAppOpenAd();
    aw.settle();
    // The wait is measured in scaled game time, so at scale 0 the 2 s of frames below do not use
    // up any of it. Once the scale is back at 1, 0.2 s is enough to pass the 0.15 s.
    aw.w.clock().setTimeScale(0);
    aw.leaveAndReturn();
    aw.run(2);
    EXPECT_FALSE(adnet::fullScreenOnScreen());
    aw.w.clock().setTimeScale(1);
    aw.run(0.2);
    EXPECT_TRUE(adnet::fullScreenOnScreen());
}

TEST(AppOpen, AnAdThatFailsToShowIsDroppedAndTheBannersComeBack) {
    AppOpenWorld aw;
    AdsManager& m = aw.launch();
    m.LoadAppOpenAd();
    m.showAdMobBannerBottom();
    aw.settle();
    adnet::Settings s = adnet::settings();
    // Set after the load has arrived, so the ad is ready and it is the show that fails.
    s.showError = true;
    adnet::setSettings(s);
    aw.leaveAndReturn();
    aw.run(0.5);
    // The manager must let go of an ad that could not show; the dropped count below confirms that
    // it was destroyed first and not merely released.
    EXPECT_FALSE(m.thisAppOpenAd);
    EXPECT_FALSE(m.isShowingAppOpenAd);
    // A failed show has no close to bring the banners back, so the failure path has to do it.
    EXPECT_EQ(adnet::visibleBanners(360, 640).size(), 1u);
    EXPECT_EQ(adnet::stats().droppedUndestroyed, 0);
}

}  // namespace
}  // namespace kb::game
