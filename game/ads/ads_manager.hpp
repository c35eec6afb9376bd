#pragma once
// The one ads manager of the game: lives from the start scene to the end of the process, and every
// screen asks it for ads through the class-wide `instance`. Each call returns at once.
#include <string>
#include <vector>

#include "engine/core/meta.hpp"

namespace kb::game {

class AdsManager : public Behaviour {
public:
    static void describe(Describer<AdsManager>& d);

    // The live manager; null until one has started.
    static Ref<AdsManager> instance;

    // The single-instance rule; the manager then survives scene loads.
    void start() override;
    void onDestroy() override;

    // What the screens call.
    void showAdmobInterstitial();
    void showAdMobBannerTopLeft();
    void showAdMobBannerTopRight();
    void hideAdmobTopLeftBanner();
    void hideAdmobTopRightBanner();

    // Configuration, set in the start scene.
    bool showAppOpenAd = false;
    bool StopShowingAdsOnLowEndDevices = false;
    std::vector<std::string> admobBannerIds;
    std::vector<std::string> admobInterstitialIds;
    std::string admobRewardedInterstitialID;
    std::string admobRewardedVideoID;
    std::string appOpenAdID;
    bool ShowTestAds = false;
    // State.
    int minRamSize = 0;
    bool isAdAlreadyShowing = false;
    float deviceRam = 0;
    bool wentToBackground = false;
    int bannerInc = 0;
    bool isShowingAppOpenAd = false;
};

// The ads scripts; safe to call more than once.
void registerAdsTypes();

}  // namespace kb::game
