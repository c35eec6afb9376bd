#pragma once
// The one ads manager of the game: lives from the start scene to the end of the process, and every
// screen asks it for ads through the class-wide `instance`. Each call returns at once. It owns every
// ad it holds and gives each back to the ad network before it lets go of it.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/meta.hpp"
#include "game/ads/banners.hpp"
#include "packages/adnet/adnet.hpp"

namespace kb::game {

// The ads the manager holds; null while it holds none of that kind.
using BannerViewRef = std::shared_ptr<adnet::BannerView>;
using InterstitialRef = std::shared_ptr<adnet::InterstitialAd>;
using RewardedRef = std::shared_ptr<adnet::RewardedAd>;
using RewardedInterstitialRef = std::shared_ptr<adnet::RewardedInterstitialAd>;
using AppOpenRef = std::shared_ptr<adnet::AppOpenAd>;

class AdsManager : public Behaviour {
public:
    static void describe(Describer<AdsManager>& d);

    // The live manager; null until one has started.
    static Ref<AdsManager> instance;

    // The single-instance rule and the device memory reading; the manager then survives scene loads.
    void start() override;
    void onDestroy() override;
    void onApplicationPause(bool paused) override;

    // ---- core ----
    void InitializeAdmob();
    void checkForAdIds();
    void OnInitializationComp();
    adnet::Request CreateAdRequest();
    // The low-memory gate: on a low-end device every ad operation returns at once.
    bool lowEndDevice() const;

    // ---- banners ----
    BannerViewRef showAdmobBanner(BannerViewRef view, adnet::Size size, adnet::Position position);
    BannerViewRef ShowAdmobBannerCollapsible(BannerViewRef view, adnet::Size size, adnet::Position position);
    void ListenToAdEvents(BannerViewRef view);
    void changeBannerBools(BannerViewRef view, bool state);
    void hideAdMobBanner(BannerViewRef view);
#define KB_DECLARE_SHOW(op, combination, kind, position) void op();
    KB_BANNER_SHOWS(KB_DECLARE_SHOW)
#undef KB_DECLARE_SHOW
    // The hide family: each hides every banner at one position.
    void hideAdmobTopBanner();
    void hideAdmobBottomBanner();
    void hideAdmobTopLeftBanner();
    void hideAdmobTopRightBanner();
    void hideAdmobBottomLeftBanner();
    void hideAdmobBottomRightBanner();
    void hideAdmobCenterBanner();
    void hideAllAdmobBanners();

    // ---- interstitials ----
    void showAdmobInterstitial();
    void tryToLoadAllInterstitials();
#define KB_INTERSTITIAL_SLOT(i)                           \
    void loadAdMobInterstital##i();                       \
    void loadInterstitialAdCustom##i(std::string unitId); \
    void RegisterInterEvents##i(InterstitialRef ad);      \
    bool showAdmobInter##i();
    KB_INTERSTITIAL_SLOT(0)
    KB_INTERSTITIAL_SLOT(1)
    KB_INTERSTITIAL_SLOT(2)
    KB_INTERSTITIAL_SLOT(3)
    KB_INTERSTITIAL_SLOT(4)
#undef KB_INTERSTITIAL_SLOT

    // ---- rewarded and app-open ----
    void LoadVideoAD();
    void RegisterRewardedVideoEventHandlers(RewardedRef ad);
    void ShowAdmobRewardedVideoAd();
    bool CheckIfAdmobRewardedVideoIsReady();
    void loadAdmobRewardedInterstitial();
    void RegisterRewardedInterEventHandlers(RewardedInterstitialRef ad);
    bool checkIfAdmobRewardedInterstitialIsLoaded();
    void ShowAdmobRewardedInterstitial();
    bool CheckIfAdmobRewardVideoRewardInterIsLoaded();
    void ShowAdmobRewardVideoRewardInter();
    void LoadAppOpenAd();
    void RegisterAppOpenEventHandlers(AppOpenRef ad);
    void ShowAdmobAppOpenAd();
    bool IsAdAvailable() const;
    void DelayInAppOpen();
    void HideBannersForAppOpenAd();
    void ShowBannersForAppOpenAd();

    // ---- fields, in the order of the manager's data ----
#define KB_VIEW_FIELD(x) BannerViewRef bannerView##x;
    KB_BANNER_COMBINATIONS(KB_VIEW_FIELD)
#undef KB_VIEW_FIELD
#define KB_LOADED_FIELD(x) bool bannerView##x##Loaded = false;
    KB_BANNER_COMBINATIONS(KB_LOADED_FIELD)
#undef KB_LOADED_FIELD
#define KB_SHOWING_FIELD(x) bool bannerView##x##Showing = false;
    KB_BANNER_COMBINATIONS(KB_SHOWING_FIELD)
#undef KB_SHOWING_FIELD
    InterstitialRef interstitialAd0, interstitialAd1, interstitialAd2, interstitialAd3, interstitialAd4;
    RewardedInterstitialRef rewardedInterstitialAD;
    RewardedRef videoAD;
    AppOpenRef thisAppOpenAd;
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

private:
    enum class Banner {
#define KB_ENUM(x) x,
        KB_BANNER_COMBINATIONS(KB_ENUM)
#undef KB_ENUM
    };
    struct BannerFields;
    static const BannerFields& fieldsOf(Banner b);
    void showBanner(Banner b, adnet::Size size, adnet::Position position, const char* op);
    void hideBanners(std::initializer_list<Banner> banners, const char* op);
    void bannersAroundAppOpen(bool show);
    BannerViewRef createBanner(BannerViewRef view, adnet::Size size, adnet::Position position,
                               bool collapsible);
    InterstitialRef& slot(int i);
    void loadInterstitialSlot(int i);
    void loadInterstitialCustom(int i, std::string unitId);
    void registerInterstitialEvents(int i, InterstitialRef ad);
    bool showInterstitialSlot(int i);
    template <class Ad>
    void loadInto(std::shared_ptr<Ad> AdsManager::*field, const std::string& unitId,
                  void (AdsManager::*registerEvents)(std::shared_ptr<Ad>), bool logFailure = false);
    template <class Ad>
    void watchRewarded(const std::shared_ptr<Ad>& ad, void (AdsManager::*reload)());
    // Runs `fn` on this manager if it is still there when an SDK answer arrives.
    template <class Fn>
    auto guarded(Fn fn) {
        return [self = Ref<AdsManager>(this), fn = std::move(fn)](auto&&... args) {
            if (AdsManager* m = self.get()) fn(*m, std::forward<decltype(args)>(args)...);
        };
    }
    // No ad is requested before the consent flow has started the ads: a screen that asks for an ad
    // earlier (the main menu while the consent form is still up), or in a run without consent, gets none.
    bool consented_ = false;
    // The scene the manager was made in: the low-memory exit leaves it, and only it.
    int homeScene_ = -1;
};

// The ads scripts; safe to call more than once.
void registerAdsTypes();

}  // namespace kb::game
