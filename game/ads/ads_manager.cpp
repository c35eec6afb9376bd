/*
 * Decides whether this device gets ads, starts the ad network and keeps the banners, each
 * combination having a view, a loaded flag and a showing flag. start records the memory figures
 * that lowEndDevice compares, and InitializeAdmob must run before any load, since it sets the
 * consent flag that the loads test. Once the network answers, delayed calls by name start the
 * full-screen loads. A banner request either creates a view, whose load events later set its
 * flags, or shows the one already loaded. The macro lists of combinations and shows tie fields,
 * methods and bound names together, so they have to stay in step.
 */
#include "game/ads/ads_manager.hpp"

#include <utility>

#include "engine/core/world.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/log.hpp"
#include "game/ads/test_ids.hpp"
#include "game/ads/ump_manager.hpp"
#include "game/state/register.hpp"

namespace kb::game {

Ref<AdsManager> AdsManager::instance;

// These are pointers to members, not to data: the rows belong to no particular manager and are
// applied to one with this->*.
struct AdsManager::BannerFields {
    BannerViewRef AdsManager::*view;
    bool AdsManager::*loaded;
    bool AdsManager::*showing;
};

const AdsManager::BannerFields& AdsManager::fieldsOf(Banner b) {
    // The rows follow the order of KB_BANNER_COMBINATIONS while the index is the enum's value, so
    // both must list the combinations in the same order. A mismatch would make one banner act on
    // another's view and flags.
    static const BannerFields table[] = {
#define KB_FIELDS(x) \
    {&AdsManager::bannerView##x, &AdsManager::bannerView##x##Loaded, &AdsManager::bannerView##x##Showing},
        KB_BANNER_COMBINATIONS(KB_FIELDS)
#undef KB_FIELDS
    };
    return table[static_cast<int>(b)];
}

void AdsManager::describe(Describer<AdsManager>& d) {
    d.staticField("instance", &AdsManager::instance);
// The combination's name is both pasted into the member and turned into text: Top binds the member
// bannerViewTopLoaded under that same name. Renaming a combination therefore renames its bound
// fields too.
#define KB_FLAG(x) d.field("bannerView" #x "Loaded", &AdsManager::bannerView##x##Loaded);
    KB_BANNER_COMBINATIONS(KB_FLAG)
#undef KB_FLAG
#define KB_FLAG(x) d.field("bannerView" #x "Showing", &AdsManager::bannerView##x##Showing);
    KB_BANNER_COMBINATIONS(KB_FLAG)
#undef KB_FLAG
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
    // Every operation without arguments is bound, so delayed calls and automation reach it by name.
    d.operation("InitializeAdmob", &AdsManager::InitializeAdmob);
    d.operation("checkForAdIds", &AdsManager::checkForAdIds);
    d.operation("OnInitializationComp", &AdsManager::OnInitializationComp);
// The shows are bound from the same list that defines their bodies further down; only the first
// column matters here and the rest falls into the variadic part.
#define KB_BIND(op, ...) d.operation(#op, &AdsManager::op);
    KB_BANNER_SHOWS(KB_BIND)
#undef KB_BIND
    d.operation("hideAdmobTopBanner", &AdsManager::hideAdmobTopBanner);
    d.operation("hideAdmobBottomBanner", &AdsManager::hideAdmobBottomBanner);
    d.operation("hideAdmobTopLeftBanner", &AdsManager::hideAdmobTopLeftBanner);
    d.operation("hideAdmobTopRightBanner", &AdsManager::hideAdmobTopRightBanner);
    d.operation("hideAdmobBottomLeftBanner", &AdsManager::hideAdmobBottomLeftBanner);
    d.operation("hideAdmobBottomRightBanner", &AdsManager::hideAdmobBottomRightBanner);
    d.operation("hideAdmobCenterBanner", &AdsManager::hideAdmobCenterBanner);
    d.operation("hideAllAdmobBanners", &AdsManager::hideAllAdmobBanners);
    d.operation("showAdmobInterstitial", &AdsManager::showAdmobInterstitial);
    d.operation("tryToLoadAllInterstitials", &AdsManager::tryToLoadAllInterstitials);
    // invoke is given these names as strings, so a changed spelling here would break the delayed
    // loads without a compile error.
    d.operation("loadAdMobInterstital0", &AdsManager::loadAdMobInterstital0);
    d.operation("loadAdMobInterstital1", &AdsManager::loadAdMobInterstital1);
    d.operation("loadAdMobInterstital2", &AdsManager::loadAdMobInterstital2);
    d.operation("loadAdMobInterstital3", &AdsManager::loadAdMobInterstital3);
    d.operation("loadAdMobInterstital4", &AdsManager::loadAdMobInterstital4);
    d.operation("LoadVideoAD", &AdsManager::LoadVideoAD);
    d.operation("ShowAdmobRewardedVideoAd", &AdsManager::ShowAdmobRewardedVideoAd);
    d.operation("loadAdmobRewardedInterstitial", &AdsManager::loadAdmobRewardedInterstitial);
    d.operation("ShowAdmobRewardedInterstitial", &AdsManager::ShowAdmobRewardedInterstitial);
    d.operation("ShowAdmobRewardVideoRewardInter", &AdsManager::ShowAdmobRewardVideoRewardInter);
    d.operation("LoadAppOpenAd", &AdsManager::LoadAppOpenAd);
    d.operation("ShowAdmobAppOpenAd", &AdsManager::ShowAdmobAppOpenAd);
    d.operation("DelayInAppOpen", &AdsManager::DelayInAppOpen);
    d.operation("HideBannersForAppOpenAd", &AdsManager::HideBannersForAppOpenAd);
    d.operation("ShowBannersForAppOpenAd", &AdsManager::ShowBannersForAppOpenAd);
}

// ---- core --------------------------------------------------------------------------------------

void AdsManager::start() {
    World* w = world();
    // The first manager to start becomes the instance. One that starts while another is alive has
    // its own object destroyed and leaves the instance alone.
    if (AdsManager* other = instance.get(); other && other != this) {
        if (w) w->destroy(object());
    } else {
        instance = this;
    }
    // Written at every start, so a minimum set earlier, for instance through the bound field, is
    // replaced by 2048.
    minRamSize = 2048;
    deviceRam = static_cast<float>(systemMemoryMB());
    // Kept for InitializeAdmob, which passes it to leaveStartScene when the device gets no ads.
    homeScene_ = object()->scene();
    if (w) w->markPersistent(object());
}

void AdsManager::onDestroy() {
    // Only the manager that is the instance clears it; the end of a duplicate must not wipe out
    // the first one's entry.
    if (instance.get() == this) instance = nullptr;
}

// Both conditions are needed. With the switch on and a minimum of 2048, a device with 1536 MB is
// refused and one with exactly 2048 is not; with the switch off, memory plays no part.
bool AdsManager::lowEndDevice() const {
    return StopShowingAdsOnLowEndDevices && deviceRam < static_cast<float>(minRamSize);
}

void AdsManager::InitializeAdmob() {
    if (lowEndDevice()) {
        // No ads on this device: the start scene gives way to the next one at once, unless the game
        // has already left it.
        leaveStartScene(world(), homeScene_);
        return;
    }
    // Opens the way for createBanner and the full-screen loads, which return early while this is
    // false. A low-end device has left the method before this point.
    consented_ = true;
    // The ids are completed before the network starts, so the loads begun from its callback find
    // them filled in.
    checkForAdIds();
    // The status the network reports is not looked at: the schedule runs whatever it says.
    adnet::initialize(guarded([](AdsManager& m, const adnet::InitStatus&) { m.OnInitializationComp(); }));
}

// Blank ids are replaced by test ids, but no list grows: an empty interstitial list stays empty
// and its slots load nothing unless ShowTestAds is on. Of the banner ids only the first is filled
// here; createBanner covers a later blank one when it comes to it.
void AdsManager::checkForAdIds() {
    if (!admobBannerIds.empty() && admobBannerIds[0].empty()) admobBannerIds[0] = testids::kBanner;
    for (std::string& id : admobInterstitialIds)
        if (id.empty()) id = testids::kInterstitial;
    if (admobRewardedInterstitialID.empty()) admobRewardedInterstitialID = testids::kRewardedInterstitial;
    if (admobRewardedVideoID.empty()) admobRewardedVideoID = testids::kRewardedVideo;
    if (appOpenAdID.empty()) appOpenAdID = testids::kAppOpenFillIn;
}

// The first loads are spread out: interstitials at delays of 0.5 to 2.5, the rewarded video at 5
// and the rewarded interstitial at 6. The app-open ad, if wanted, is requested at once.
void AdsManager::OnInitializationComp() {
    invoke("LoadVideoAD", 5);
    tryToLoadAllInterstitials();
    invoke("loadAdmobRewardedInterstitial", 6);
    if (showAppOpenAd) LoadAppOpenAd();
}

// Each call gives a new request, so the extras createBanner adds to one banner do not reach
// another load.
adnet::Request AdsManager::CreateAdRequest() {
    return adnet::Request{};
}

// ---- banners -----------------------------------------------------------------------------------

void AdsManager::showBanner(Banner b, adnet::Size size, adnet::Position position, const char* op) {
    // Each request of a screen writes its name, so a run's log shows what was asked for and when.
    Log::info(op);
    if (lowEndDevice()) return;
    const BannerFields& f = fieldsOf(b);
    // Not loaded covers a banner never asked for, one still loading and one whose load failed. In
    // each case a new view takes the field and the old one is destroyed in createBanner. A loaded
    // view is shown again without a new request.
    if (!(this->*f.loaded)) {
        this->*f.view = showAdmobBanner(this->*f.view, size, position);
    } else if (this->*f.view) {
        (this->*f.view)->show();
        // Set by hand because showing a held view is not a load; for a new view both flags are set
        // by its load event instead.
        this->*f.showing = true;
    }
}

namespace {
// The banner kinds' sizes.
adnet::Size sizeStandard() {
    return adnet::standardBanner();
}
adnet::Size sizeMediumRectangle() {
    return adnet::mediumRectangle();
}
adnet::Size sizeFullWidthAdaptive() {
    return adnet::anchoredAdaptive(adnet::kFullWidth);
}
adnet::Size sizeCustomWidthAdaptive() {
    return adnet::anchoredAdaptive(500);
}
adnet::Size sizeSmart() {
    return adnet::smartBanner();
}
}  // namespace

// Each row of the list becomes one method. The kind is pasted onto "size", so Smart calls
// sizeSmart() and a new kind needs a helper of the matching name above. The method's own name goes
// along as text for the log.
#define KB_DEFINE_SHOW(op, combination, kind, position)                                \
    void AdsManager::op() {                                                            \
        showBanner(Banner::combination, size##kind(), adnet::Position::position, #op); \
    }
KB_BANNER_SHOWS(KB_DEFINE_SHOW)
#undef KB_DEFINE_SHOW

BannerViewRef AdsManager::showAdmobBanner(BannerViewRef view, adnet::Size size, adnet::Position position) {
    return createBanner(std::move(view), size, position, false);
}

BannerViewRef AdsManager::ShowAdmobBannerCollapsible(BannerViewRef view, adnet::Size size,
                                                     adnet::Position position) {
    return createBanner(std::move(view), size, position, true);
}

BannerViewRef AdsManager::createBanner(BannerViewRef view, adnet::Size size, adnet::Position position,
                                       bool collapsible) {
    // Without consent the caller gets an empty view, which showBanner stores as it is; a later
    // request then starts afresh.
    if (lowEndDevice() || !consented_) return {};
    // The caller overwrites its field with the view returned, so the old one has to be given back
    // before that.
    if (view) view->destroy();
    std::string unitId = testids::kBanner;
    if (!ShowTestAds) {
        // Successive banners take turns through the ids. With three of them bannerInc goes 0, 1, 2
        // and then back to 0, because 2 + 1 >= 3. An index outside the list or a blank entry keeps
        // the test id chosen above, and the turn still moves on.
        const int n = static_cast<int>(admobBannerIds.size());
        const int i = bannerInc;
        if (i >= 0 && i < n && !admobBannerIds[i].empty()) unitId = admobBannerIds[i];
        bannerInc = i + 1 >= n ? 0 : i + 1;
    }
    auto created = std::make_shared<adnet::BannerView>(unitId, size, position);
    adnet::Request request = CreateAdRequest();
    // Only the Top and Bottom positions get the extra; a collapsible request for any other place
    // goes out as an ordinary banner.
    if (collapsible) {
        if (position == adnet::Position::Top) request.extras["collapsible"] = "top";
        if (position == adnet::Position::Bottom) request.extras["collapsible"] = "bottom";
    }
    created->load(request);
    ListenToAdEvents(created);
    return created;
}

void AdsManager::ListenToAdEvents(BannerViewRef view) {
    if (!view) return;
    // The handlers hold the view weakly: a view must not keep itself alive through its own handlers.
    std::weak_ptr<adnet::BannerView> weak = view;
    // If the view is gone by the time the event arrives, lock gives null and changeBannerBools
    // ignores it.
    view->onLoaded = guarded([weak](AdsManager& m) { m.changeBannerBools(weak.lock(), true); });
    view->onLoadFailed =
        guarded([weak](AdsManager& m, const adnet::Error&) { m.changeBannerBools(weak.lock(), false); });
}

// Finds the combination by comparing the view with each field and sets both of its flags. A view
// that showBanner has since replaced matches no field, so its late event cannot change the flags
// of its successor. After a failure both flags are false, and the next request builds a new view.
void AdsManager::changeBannerBools(BannerViewRef view, bool state) {
    if (!view) return;
#define KB_MATCH(x)                     \
    if (bannerView##x == view) {        \
        bannerView##x##Loaded = state;  \
        bannerView##x##Showing = state; \
        return;                         \
    }
    KB_BANNER_COMBINATIONS(KB_MATCH)
#undef KB_MATCH
}

void AdsManager::hideAdMobBanner(BannerViewRef view) {
    if (view) view->hide();
}

// The loaded flag is left alone, so a later request can show the held view again without a load.
// Clearing the showing flag keeps the banner from returning after an app-open ad.
void AdsManager::hideBanners(std::initializer_list<Banner> banners, const char* op) {
    Log::info(op);
    for (Banner b : banners) {
        const BannerFields& f = fieldsOf(b);
        if (this->*f.view) (this->*f.view)->hide();
        this->*f.showing = false;
    }
}

void AdsManager::hideAdmobTopBanner() {
    // Each position method has to name every kind that can sit there, since a view left out would
    // stay on screen.
    hideBanners({Banner::Top, Banner::RectangleTop, Banner::FullAdaptiveTop, Banner::CustomWidthAdaptiveTop,
                 Banner::SmartTop},
                "hideAdmobTopBanner");
}
void AdsManager::hideAdmobBottomBanner() {
    hideBanners({Banner::Bottom, Banner::RectangleBottom, Banner::FullAdaptiveBottom,
                 Banner::CustomWidthAdaptiveBottom, Banner::SmartBottom},
                "hideAdmobBottomBanner");
}
void AdsManager::hideAdmobTopLeftBanner() {
    // The corners have no full-width adaptive or smart kind, so three entries cover each of them.
    hideBanners({Banner::TopLeft, Banner::RectangleTopLeft, Banner::CustomWidthAdaptiveTopLeft},
                "hideAdmobTopLeftBanner");
}
void AdsManager::hideAdmobTopRightBanner() {
    hideBanners({Banner::TopRight, Banner::RectangleTopRight, Banner::CustomWidthAdaptiveTopRight},
                "hideAdmobTopRightBanner");
}
void AdsManager::hideAdmobBottomLeftBanner() {
    hideBanners({Banner::BottomLeft, Banner::RectangleBottomLeft, Banner::CustomWidthAdaptiveBottomLeft},
                "hideAdmobBottomLeftBanner");
}
void AdsManager::hideAdmobBottomRightBanner() {
    hideBanners({Banner::BottomRight, Banner::RectangleBottomRight, Banner::CustomWidthAdaptiveBottomRight},
                "hideAdmobBottomRightBanner");
}
void AdsManager::hideAdmobCenterBanner() {
    // The adaptive kinds are spelt Centre and the others Center. The spelling is part of the
    // pasted member names and bound names, so it must be kept.
    hideBanners({Banner::Center, Banner::RectangleCenter, Banner::FullAdaptiveCentre,
                 Banner::CustomWidthAdaptiveCentre},
                "hideAdmobCenterBanner");
}

// Works through the seven position methods, so the log shows their names rather than this one's.
void AdsManager::hideAllAdmobBanners() {
    hideAdmobTopBanner();
    hideAdmobBottomBanner();
    hideAdmobBottomLeftBanner();
    hideAdmobBottomRightBanner();
    hideAdmobCenterBanner();
    hideAdmobTopLeftBanner();
    hideAdmobTopRightBanner();
}

// The banners around an app-open ad: the ones on screen step aside for it and come back after it.
// Neither changes a flag, so a banner the game had hidden stays hidden.
void AdsManager::bannersAroundAppOpen(bool show) {
    // Fixes the order in which the views are hidden and shown, each combination once. One missing
    // here would stay up under the app-open ad.
    static constexpr Banner order[] = {
        Banner::Top,
        Banner::TopLeft,
        Banner::TopRight,
        Banner::Center,
        Banner::Bottom,
        Banner::BottomLeft,
        Banner::BottomRight,
        Banner::RectangleTop,
        Banner::RectangleTopLeft,
        Banner::RectangleTopRight,
        Banner::RectangleCenter,
        Banner::RectangleBottom,
        Banner::RectangleBottomLeft,
        Banner::RectangleBottomRight,
        Banner::FullAdaptiveTop,
        Banner::FullAdaptiveBottom,
        Banner::FullAdaptiveCentre,
        Banner::CustomWidthAdaptiveTop,
        Banner::CustomWidthAdaptiveTopLeft,
        Banner::CustomWidthAdaptiveTopRight,
        Banner::CustomWidthAdaptiveCentre,
        Banner::CustomWidthAdaptiveBottom,
        Banner::CustomWidthAdaptiveBottomLeft,
        Banner::CustomWidthAdaptiveBottomRight,
        Banner::SmartBottom,
        Banner::SmartTop,
    };
    if (lowEndDevice()) return;
    for (Banner b : order) {
        const BannerFields& f = fieldsOf(b);
        // The showing flag is the memory between the two calls. A Top banner on screen is hidden
        // with its flag still true, so the second call finds it and shows it. One hidden earlier
        // through hideAdmobTopBanner has a false flag and is skipped both times.
        if (!(this->*f.view) || !(this->*f.showing)) continue;
        if (show)
            (this->*f.view)->show();
        else
            (this->*f.view)->hide();
    }
}

void AdsManager::HideBannersForAppOpenAd() {
    bannersAroundAppOpen(false);
}
// Runs from the app-open ad's closed and show-failed handlers, so the banners return whichever way
// the ad ends.
void AdsManager::ShowBannersForAppOpenAd() {
    bannersAroundAppOpen(true);
}

void registerAdsTypes() {
    registerOnce<AdsManager>("AdsManager");
    registerOnce<UmpManager>("UmpManager");
    registerOnce<GDPRScript>("GDPRScript");
    registerOnce<FireBaseCustomScript>("FireBaseCustomScript");
}

}  // namespace kb::game
