// Many randomised runs of the ads (consent answers, fill, latency, expiry, failures, low-end devices,
// the screens' calls, leaving and returning, pauses and scene loads), each step checked: no request
// before consent or on a low-end device, never two full-screen ads on screen, and every ad the network
// handed over either destroyed exactly once or still held by the manager.
#include <gtest/gtest.h>

#include <random>

#include "tests/game/ads/ads_world.hpp"

namespace kb::game {
namespace {

// Counts the live full-screen ads in the manager's slots: the five interstitials, the rewarded
// video, the rewarded interstitial and the app-open ad. Banners are left out.
int heldFullScreenAds(const AdsManager& m) {
    int held = 0;
    // An empty slot counts as nothing, and so does an ad already destroyed but still in its slot:
    // the soak adds this count to the destroyed total, so such an ad would be counted twice.
    const auto count = [&held](const auto& ad) { held += ad && !ad->destroyed() ? 1 : 0; };
    for (const InterstitialRef* slot :
         {&m.interstitialAd0, &m.interstitialAd1, &m.interstitialAd2, &m.interstitialAd3, &m.interstitialAd4})
        count(*slot);
    count(m.videoAD);
    count(m.rewardedInterstitialAD);
    count(m.thisAppOpenAd);
    return held;
}

TEST(AdsSoak, RandomRunsKeepEveryAdAccountedFor) {
    // The fixed seed gives the same draws every time, so a failing run and step can be repeated.
    // Adding, removing or reordering a pick changes all the draws after it.
    std::mt19937 rng(20261230);
    // Gives 0 to n - 1; n must be above zero.
    const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    constexpr int kRuns = 40, kSteps = 250;  // 10,000 steps in all
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        test::AdsWorld aw;
        aw.start.consentFlow = true;
        adnet::Settings net;
        net.fill = pick(5) != 0;
        net.latency = std::vector<double>{0, 0.3, 1.5}[pick(3)];
        net.expiry = std::vector<double>{0, 2, 3600}[pick(3)];
        net.loadError = pick(10) == 0;
        net.showError = pick(10) == 0;
        net.autoClose = pick(2) ? 1 : 3;
        adnet::setSettings(net);
        consent::Settings c;
        c.status = 1 + pick(3);
        // Three of the five entries are None, so an update error and a form error each come up in
        // about one run in five.
        c.error = std::vector<consent::Settings::Fail>{
            consent::Settings::Fail::None, consent::Settings::Fail::None, consent::Settings::Fail::None,
            consent::Settings::Fail::Update, consent::Settings::Fail::Show}[pick(5)];
        c.answer = pick(3) ? consent::Settings::Answer::Consent : consent::Settings::Answer::Decline;
        consent::setSettings(c);
        const bool lowEnd = pick(7) == 0;
        // 1024 MB is under the manager's 2048 MB threshold and 4096 MB is over it, so with the
        // gate switched on below, lowEnd tells which side the whole run is on.
        setSystemMemoryOverrideMB(lowEnd ? 1024 : 4096);
        const bool appOpen = pick(2) != 0, testMode = pick(5) == 0, twoIds = pick(3) == 0;
        aw.configure = [&](AdsManager& m) {
            m.StopShowingAdsOnLowEndDevices = true;
            m.showAppOpenAd = appOpen;
            m.ShowTestAds = testMode;
            m.admobInterstitialIds =
                twoIds ? std::vector<std::string>{"a", ""} : std::vector<std::string>{"", "", "", "", ""};
            m.admobBannerIds = {"", "b"};
        };
        AdsManager& m = aw.launch(false);
        for (int step = 0; step < kSteps; ++step) {
            // Draws 10, 11 and 12 all reach the default, so about three steps in thirteen let time
            // pass.
            switch (pick(13)) {
                case 0:
                    m.showAdmobInterstitial();
                    break;
                case 1:
                    m.showAdMobBannerTopLeft();
                    break;
                case 2:
                    m.showAdMobBannerTopRight();
                    break;
                case 3:
                    m.hideAdmobTopLeftBanner();
                    break;
                case 4:
                    m.hideAdmobTopRightBanner();
                    break;
                case 5:
                    aw.w.setApplicationPaused(true);
                    // Half of the pauses last 0.1 s, the others end with no time run in between.
                    aw.run(pick(2) * 0.1);
                    aw.w.setApplicationPaused(false);
                    break;
                case 6:
                    aw.w.clock().setTimeScale(aw.w.clock().timeScale() > 0 ? 0 : 1);
                    break;
                case 7:
                    aw.w.loadScene(1 + pick(2));
                    break;
                case 8:
                    m.ShowAdmobRewardVideoRewardInter();
                    break;
                case 9:
                    adnet::closeFullScreen();
                    break;
                default:
                    // From 1 to 90 frames at 60 a second, so at most 1.5 s.
                    aw.run((1 + pick(90)) / 60.0);
                    break;
            }
            aw.w.frame(0);
            const adnet::Stats st = adnet::stats();
            ASSERT_LE(st.maxFullScreenOnScreen, 1) << "step " << step;
            ASSERT_EQ(st.destroyedTwice, 0) << "step " << step;
            ASSERT_EQ(st.droppedUndestroyed, 0) << "step " << step;
            // With 5 ads delivered and 3 destroyed, 2 must still be held; an ad that was dropped
            // without being destroyed leaves the sum short.
            ASSERT_EQ(st.adsDelivered, st.adsDestroyed + heldFullScreenAds(m)) << "step " << step;
            if (st.initializeCalls == 0 || lowEnd) {
                ASSERT_EQ(st.requests, 0) << "step " << step;
            }
        }
        // The run may have ended with time stopped by case 6.
        aw.w.clock().setTimeScale(1);
    }
}

}  // namespace
}  // namespace kb::game
