// The full-screen formats of the ads manager: the five interstitial slots, the two rewarded formats,
// the app-open ad, and what happens when the player leaves the game and comes back.
#include <utility>

#include "engine/platform/log.hpp"
#include "game/ads/ads_manager.hpp"
#include "game/ads/test_ids.hpp"

namespace kb::game {

namespace {
// Takes a freshly loaded ad into its field. A field that still holds an ad (two loads of one format
// raced) gives that one back to the network first, so no ad is ever lost track of.
template <class Ad>
void takeAd(std::shared_ptr<Ad>& field, std::shared_ptr<Ad> ad) {
    // Loading the same ad into its own field again must not destroy it, or the field would be left
    // holding a dead ad.
    if (field && field != ad) field->destroy();
    field = std::move(ad);
}
// Gives the held ad back with destroy and then clears the field; an empty field passes through
// unharmed, so the load methods can call this without a test of their own.
template <class Ad>
void dropAd(std::shared_ptr<Ad>& field) {
    if (field) field->destroy();
    field = nullptr;
}
// Whether a held ad may go on screen now.
template <class Ad>
bool ready(const std::shared_ptr<Ad>& ad) {
    return ad && ad->canShow();
}
// Watching a rewarded ad earns nothing in this game.
void ignoreReward(const adnet::Reward&) {}
}  // namespace

// ---- interstitials -----------------------------------------------------------------------------

InterstitialRef& AdsManager::slot(int i) {
    // The array holds the members' addresses, so the reference returned is the live field and an
    // assignment through it changes the manager. The index must be 0 to 4.
    InterstitialRef* slots[] = {&interstitialAd0, &interstitialAd1, &interstitialAd2, &interstitialAd3,
                                &interstitialAd4};
    return *slots[i];
}

// Tries the slots from 0 upward and stops at the first that can show: with 0 and 1 empty and 2
// ready, slot 2 is shown and 3 and 4 are not asked. A successful show schedules the loads itself,
// so the call after the loop runs only when no slot was ready.
void AdsManager::showAdmobInterstitial() {
    Log::info("showAdmobInterstitial");
    if (lowEndDevice()) return;
    for (int i = 0; i < 5; ++i)
        if (showInterstitialSlot(i)) return;
    tryToLoadAllInterstitials();
}

// Staggers the loads by half a unit of delay, 0.5 for slot 0 up to 2.5 for slot 4. The strings
// must match the names bound in describe letter for letter, including the spelling "Interstital".
void AdsManager::tryToLoadAllInterstitials() {
    invoke("loadAdMobInterstital0", 0.5);
    invoke("loadAdMobInterstital1", 1);
    invoke("loadAdMobInterstital2", 1.5);
    invoke("loadAdMobInterstital3", 2);
    invoke("loadAdMobInterstital4", 2.5);
}

// False means nothing was shown or scheduled, which lets showAdmobInterstitial move on to the next
// slot. True says that show was called; whether the ad really appeared is known only from its
// impression event.
bool AdsManager::showInterstitialSlot(int i) {
    InterstitialRef& ad = slot(i);
    if (!ready(ad)) return false;
    ad->show();
    tryToLoadAllInterstitials();
    return true;
}

void AdsManager::loadInterstitialSlot(int i) {
    if (lowEndDevice()) return;
    // The slot is emptied before a unit id is chosen, so it stays empty until a load succeeds, and
    // also when no id is found.
    dropAd(slot(i));
    std::string unitId;
    // Test ads win over the configured list. Otherwise slot i takes entry i: with three ids, slots
    // 0 to 2 load and slots 3 and 4 return without a request.
    if (ShowTestAds)
        unitId = testids::kInterstitial;
    else if (admobInterstitialIds.size() > static_cast<std::size_t>(i))
        unitId = admobInterstitialIds[i];
    else
        return;
    loadInterstitialCustom(i, unitId);
}

void AdsManager::loadInterstitialCustom(int i, std::string unitId) {
    // consented_ is set by InitializeAdmob; until then no request may leave the game.
    if (!consented_) return;
    // The callback captures the index rather than a reference to the slot, and reaches the field
    // through the manager it is handed when the load finishes.
    adnet::InterstitialAd::load(
        std::move(unitId), CreateAdRequest(),
        guarded([i](AdsManager& m, InterstitialRef ad, std::optional<adnet::Error> error) {
            // A failed load leaves the slot as it was; this callback does not try again.
            if (!ad || error) return;
            takeAd(m.slot(i), ad);
            m.registerInterstitialEvents(i, ad);
        }));
}

void AdsManager::registerInterstitialEvents(int i, InterstitialRef ad) {
    if (!ad) return;
    ad->onImpression = guarded([](AdsManager& m) { m.isAdAlreadyShowing = true; });
    ad->onClosed = guarded([i](AdsManager& m) {
        // A pause recorded while the ad was up is forgotten here, otherwise DelayInAppOpen could
        // follow the interstitial with an app-open ad.
        m.wentToBackground = false;
        // Drops the closed ad from its slot and asks for a replacement.
        m.loadInterstitialSlot(i);
        m.isAdAlreadyShowing = false;
    });
}

// The digit is pasted into each name, so KB_DEFINE_SLOT(3) defines loadAdMobInterstital3,
// showAdmobInter3 and the other two, all passing 3 to the shared methods. The argument must
// therefore be a plain digit, not an expression.
#define KB_DEFINE_SLOT(i)                                              \
    void AdsManager::loadAdMobInterstital##i() {                       \
        loadInterstitialSlot(i);                                       \
    }                                                                  \
    void AdsManager::loadInterstitialAdCustom##i(std::string unitId) { \
        loadInterstitialCustom(i, std::move(unitId));                  \
    }                                                                  \
    void AdsManager::RegisterInterEvents##i(InterstitialRef ad) {      \
        registerInterstitialEvents(i, std::move(ad));                  \
    }                                                                  \
    bool AdsManager::showAdmobInter##i() {                             \
        return showInterstitialSlot(i);                                \
    }
KB_DEFINE_SLOT(0)
KB_DEFINE_SLOT(1)
KB_DEFINE_SLOT(2)
KB_DEFINE_SLOT(3)
KB_DEFINE_SLOT(4)
#undef KB_DEFINE_SLOT

// ---- rewarded and app-open loads -------------------------------------------------------------------

// Loads one ad of a format into its field; a load that fails leaves the field empty (the app-open
// format writes why to the error log).
template <class Ad>
void AdsManager::loadInto(std::shared_ptr<Ad> AdsManager::*field, const std::string& unitId,
                          void (AdsManager::*registerEvents)(std::shared_ptr<Ad>), bool logFailure) {
    if (!consented_) return;
    // Both the field and the event method arrive as pointers to members, so one body serves three
    // formats and resolves them against the manager passed to the callback.
    Ad::load(unitId, CreateAdRequest(),
             guarded([field, registerEvents, logFailure](AdsManager& m, std::shared_ptr<Ad> ad,
                                                         std::optional<adnet::Error> error) {
                 if (!ad || error) {
                     // With an error its message is logged; with neither an ad nor an error the
                     // text is "no ad".
                     if (logFailure) Log::error(error ? error->message : std::string("no ad"));
                     return;
                 }
                 takeAd(m.*field, ad);
                 (m.*registerEvents)(ad);
             }));
}

// The rewarded formats are on screen from their impression to their close, and load again after it.
template <class Ad>
void AdsManager::watchRewarded(const std::shared_ptr<Ad>& ad, void (AdsManager::*reload)()) {
    if (!ad) return;
    ad->onImpression = guarded([](AdsManager& m) { m.isAdAlreadyShowing = true; });
    // The reload is the format's own load method, which drops the field first, so the closed ad is
    // given back as part of asking for the next one.
    ad->onClosed = guarded([reload](AdsManager& m) {
        m.wentToBackground = false;
        m.isAdAlreadyShowing = false;
        (m.*reload)();
    });
}

// ---- rewarded video ----------------------------------------------------------------------------

void AdsManager::LoadVideoAD() {
    if (lowEndDevice()) return;
    dropAd(videoAD);
    const std::string unitId = ShowTestAds ? std::string(testids::kRewardedVideo) : admobRewardedVideoID;
    loadInto(&AdsManager::videoAD, unitId, &AdsManager::RegisterRewardedVideoEventHandlers);
}

void AdsManager::RegisterRewardedVideoEventHandlers(RewardedRef ad) {
    watchRewarded(ad, &AdsManager::LoadVideoAD);
}

void AdsManager::ShowAdmobRewardedVideoAd() {
    if (lowEndDevice()) return;
    // Without a ready ad the call only starts a load. The ad is not shown on arrival, so the
    // player has to ask again.
    if (!ready(videoAD)) {
        LoadVideoAD();
        return;
    }
    videoAD->show(ignoreReward);
}

bool AdsManager::CheckIfAdmobRewardedVideoIsReady() {
    // An empty field answers false without starting a load, so polling while a request is under
    // way does not pile up more. Only a held ad that can no longer show is replaced, which empties
    // the field for the next poll.
    if (lowEndDevice() || !videoAD) return false;
    if (videoAD->canShow()) return true;
    LoadVideoAD();
    return false;
}

// ---- rewarded interstitial ---------------------------------------------------------------------

void AdsManager::loadAdmobRewardedInterstitial() {
    if (lowEndDevice()) return;
    dropAd(rewardedInterstitialAD);
    const std::string unitId =
        ShowTestAds ? std::string(testids::kRewardedInterstitial) : admobRewardedInterstitialID;
    loadInto(&AdsManager::rewardedInterstitialAD, unitId, &AdsManager::RegisterRewardedInterEventHandlers);
}

void AdsManager::RegisterRewardedInterEventHandlers(RewardedInterstitialRef ad) {
    watchRewarded(ad, &AdsManager::loadAdmobRewardedInterstitial);
}

// Unlike the video check, this one only answers and never starts a load.
bool AdsManager::checkIfAdmobRewardedInterstitialIsLoaded() {
    if (lowEndDevice()) return false;
    return ready(rewardedInterstitialAD);
}

void AdsManager::ShowAdmobRewardedInterstitial() {
    if (lowEndDevice()) return;
    if (!ready(rewardedInterstitialAD)) {
        loadAdmobRewardedInterstitial();
        return;
    }
    rewardedInterstitialAD->show(ignoreReward);
}

// The video is tested with ready rather than with its own check, so asking here leaves a stale
// video in place and falls through to the other format.
bool AdsManager::CheckIfAdmobRewardVideoRewardInterIsLoaded() {
    if (lowEndDevice()) return false;
    if (ready(videoAD)) return true;
    return checkIfAdmobRewardedInterstitialIsLoaded();
}

void AdsManager::ShowAdmobRewardVideoRewardInter() {
    if (lowEndDevice()) return;
    if (ready(videoAD)) {
        ShowAdmobRewardedVideoAd();
    } else if (checkIfAdmobRewardedInterstitialIsLoaded()) {
        ShowAdmobRewardedInterstitial();
        // The rewarded interstitial reloads itself when it closes, but the video that was not
        // ready has no such trigger, so it is requested here.
        LoadVideoAD();
    } else {
        // With neither format ready, both are requested, the second after a delay of 1.
        LoadVideoAD();
        invoke("loadAdmobRewardedInterstitial", 1);
    }
}

// ---- app-open ----------------------------------------------------------------------------------

void AdsManager::LoadAppOpenAd() {
    if (lowEndDevice()) return;
    dropAd(thisAppOpenAd);
    const std::string unitId = ShowTestAds ? std::string(testids::kAppOpenTestMode) : appOpenAdID;
    loadInto(&AdsManager::thisAppOpenAd, unitId, &AdsManager::RegisterAppOpenEventHandlers, true);
}

void AdsManager::RegisterAppOpenEventHandlers(AppOpenRef ad) {
    if (!ad) return;
    // This format has a flag of its own: isAdAlreadyShowing covers the interstitial and rewarded
    // formats and keeps the app-open ad from covering them.
    ad->onImpression = guarded([](AdsManager& m) { m.isShowingAppOpenAd = true; });
    // The closed or failed ad is given back to the network rather than just forgotten.
    ad->onClosed = guarded([](AdsManager& m) {
        m.wentToBackground = false;
        dropAd(m.thisAppOpenAd);
        m.isShowingAppOpenAd = false;
        m.LoadAppOpenAd();
        m.ShowBannersForAppOpenAd();
    });
    // No new load is started after a failed show; the next ShowAdmobAppOpenAd finds the field
    // empty and asks for one.
    ad->onShowFailed = guarded([](AdsManager& m, const adnet::Error&) {
        dropAd(m.thisAppOpenAd);
        m.isShowingAppOpenAd = false;
        m.ShowBannersForAppOpenAd();
    });
}

void AdsManager::ShowAdmobAppOpenAd() {
    if (lowEndDevice()) return;
    if (!ready(thisAppOpenAd)) LoadAppOpenAd();
    // Readiness is tested again because the load above empties the field: an ad that arrives later
    // is kept for the next call instead of appearing late.
    if (ready(thisAppOpenAd) && !isShowingAppOpenAd) {
        thisAppOpenAd->show();
        HideBannersForAppOpenAd();
    }
}

bool AdsManager::IsAdAvailable() const {
    return ready(thisAppOpenAd);
}

void AdsManager::onApplicationPause(bool paused) {
    if (paused) {
        wentToBackground = true;
        return;
    }
    // Cancelling the earlier call leaves one pending check however often the player switches away
    // and back. wentToBackground stays true on return, because the delayed check reads it.
    cancelInvoke("DelayInAppOpen");
    invoke("DelayInAppOpen", 0.15);
}

// If another ad's close handler runs within the 0.15 delay, it has cleared wentToBackground and
// nothing is shown.
void AdsManager::DelayInAppOpen() {
    if (wentToBackground && showAppOpenAd && !isAdAlreadyShowing) ShowAdmobAppOpenAd();
}

}  // namespace kb::game
