#include "game/ads/ads_manager.hpp"

#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "game/state/register.hpp"

namespace kb::game {

Ref<AdsManager> AdsManager::instance;

void AdsManager::describe(Describer<AdsManager>& d) {
    d.staticField("instance", &AdsManager::instance);
    d.field("showAppOpenAd", &AdsManager::showAppOpenAd);
    d.field("StopShowingAdsOnLowEndDevices", &AdsManager::StopShowingAdsOnLowEndDevices);
    d.field("admobBannerIds", &AdsManager::admobBannerIds);
    d.field("admobInterstitialIds", &AdsManager::admobInterstitialIds);
    d.field("admobRewardedInterstitialID", &AdsManager::admobRewardedInterstitialID);
    d.field("admobRewardedVideoID", &AdsManager::admobRewardedVideoID);
    d.field("appOpenAdID", &AdsManager::appOpenAdID);
    d.field("ShowTestAds", &AdsManager::ShowTestAds);
    d.field("minRamSize", &AdsManager::minRamSize);
    d.field("isAdAlreadyShowing", &AdsManager::isAdAlreadyShowing);
    d.field("deviceRam", &AdsManager::deviceRam);
    d.field("wentToBackground", &AdsManager::wentToBackground);
    d.field("bannerInc", &AdsManager::bannerInc);
    d.field("isShowingAppOpenAd", &AdsManager::isShowingAppOpenAd);
    d.operation("showAdmobInterstitial", &AdsManager::showAdmobInterstitial);
    d.operation("showAdMobBannerTopLeft", &AdsManager::showAdMobBannerTopLeft);
    d.operation("showAdMobBannerTopRight", &AdsManager::showAdMobBannerTopRight);
    d.operation("hideAdmobTopLeftBanner", &AdsManager::hideAdmobTopLeftBanner);
    d.operation("hideAdmobTopRightBanner", &AdsManager::hideAdmobTopRightBanner);
}

void AdsManager::start() {
    World* w = world();
    if (AdsManager* other = instance.get(); other && other != this) {
        if (w) w->destroy(object());
    } else {
        instance = this;
    }
    // The device memory reading and the low-memory gate come here.
    if (w) w->markPersistent(object());
}

void AdsManager::onDestroy() {
    if (instance.get() == this) instance = nullptr;
}

// The ad network is not wired in yet: each request is logged so runs and tests can see it.
void AdsManager::showAdmobInterstitial() {
    Log::info("showAdmobInterstitial");
}
void AdsManager::showAdMobBannerTopLeft() {
    Log::info("showAdMobBannerTopLeft");
}
void AdsManager::showAdMobBannerTopRight() {
    Log::info("showAdMobBannerTopRight");
}
void AdsManager::hideAdmobTopLeftBanner() {
    Log::info("hideAdmobTopLeftBanner");
}
void AdsManager::hideAdmobTopRightBanner() {
    Log::info("hideAdmobTopRightBanner");
}

void registerAdsTypes() {
    registerOnce<AdsManager>("AdsManager");
}

}  // namespace kb::game
