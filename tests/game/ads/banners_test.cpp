// Banners: the unit-id rotation, one view per kind and position made once and shown again, the hide
// family, and banners that stay on screen across scene loads.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/ads/ads_world.hpp"

namespace kb::game {
namespace {

using test::AdsWorld;

// The id expected wherever the configured list gives none: an empty list, an empty entry, or test
// mode.
constexpr const char* kBannerTestId = "ca-app-pub-3940256099942544/6300978111";

// Picks the unit ids out of the log in the order the views were made. The prefix is 14 characters
// long and the id runs to the next space, so "create banner A standard 320x50 top-left" gives "A".
std::vector<std::string> createdIds(const std::vector<std::string>& lines) {
    std::vector<std::string> ids;
    for (const std::string& l : lines)
        if (l.starts_with("create banner ")) ids.push_back(l.substr(14, l.find(' ', 14) - 14));
    return ids;
}

int visibleCount() {
    return static_cast<int>(adnet::visibleBanners(360, 640).size());
}

TEST(BannerIds, SuccessiveViewsTakeSuccessiveIdsWrappingAtTheEnd) {
    struct Case {
        const char* name;
        std::vector<std::string> ids;
        bool testMode;
        std::vector<std::string> expected;
        // Where the rotation stands after the four views: four steps round three ids end at 1. An
        // empty entry still counts as a step, while test mode and an empty list leave it at 0.
        int incAfter;
    };
    const std::string t = kBannerTestId;
    const Case cases[] = {
        {"three ids", {"A", "B", "C"}, false, {"A", "B", "C", "A"}, 1},
        {"an empty id moves on", {"A", "", "C"}, false, {"A", t, "C", "A"}, 1},
        {"an empty list", {}, false, {t, t, t, t}, 0},
        {"test mode", {"A", "B", "C"}, true, {t, t, t, t}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdsWorld aw;
        // Runs while launch() builds the start scene, so the ids and the test switch are set
        // before the manager starts.
        aw.configure = [&](AdsManager& m) {
            m.admobBannerIds = c.ids;
            m.ShowTestAds = c.testMode;
        };
        AdsManager& m = aw.launch();
        // Views of any kind and position share the rotation.
        m.showAdMobBannerTop();
        m.showAdMobRectangleBannerBottom();
        m.showAdmobSmartBannerTop();
        m.showAdmobAdpativeBannerTopLeftCustomWidth();
        // No frame has to run first: each view is created, and its line written, inside the show
        // call.
        EXPECT_EQ(createdIds(aw.sdk()), c.expected);
        EXPECT_EQ(m.bannerInc, c.incAfter);
    }
}

TEST(BannerShow, TheFirstShowLoadsAndALaterOneShowsTheSameViewAgain) {
    AdsWorld aw;
    aw.configure = [](AdsManager& m) { m.admobBannerIds = {"A", "B", "C"}; };
    AdsManager& m = aw.launch();

    m.showAdMobBannerTopLeft();
    EXPECT_EQ(aw.sdk(),
              (std::vector<std::string>{"create banner A standard 320x50 top-left", "load banner A"}))
        << "no show call: a loaded banner shows itself";
    // The request alone sets neither flag; both turn true when the load arrives, as seen after
    // settle() below.
    EXPECT_FALSE(m.bannerViewTopLeftLoaded);
    EXPECT_FALSE(m.bannerViewTopLeftShowing);
    // A second show while the first view still loads replaces it with the next id.
    m.showAdMobBannerTopLeft();
    // Each read moves the cursor on, so these are the second call's lines only. A is destroyed
    // before B is created, which keeps a single view for this kind and position.
    EXPECT_EQ(aw.sdk(),
              (std::vector<std::string>{"destroy banner A", "create banner B standard 320x50 top-left",
                                        "load banner B"}));
    aw.settle();
    EXPECT_TRUE(m.bannerViewTopLeftLoaded);
    EXPECT_TRUE(m.bannerViewTopLeftShowing);
    EXPECT_EQ(visibleCount(), 1);

    // Hiding clears Showing but leaves Loaded set, and that difference lets the next show reuse
    // view B instead of loading another.
    m.hideAdmobTopLeftBanner();
    EXPECT_TRUE(m.bannerViewTopLeftLoaded);
    EXPECT_FALSE(m.bannerViewTopLeftShowing);
    EXPECT_EQ(visibleCount(), 0);
    aw.forget();
    m.showAdMobBannerTopLeft();
    EXPECT_EQ(aw.sdk(), std::vector<std::string>{"show banner B"});
    EXPECT_TRUE(m.bannerViewTopLeftShowing);
    EXPECT_EQ(m.bannerInc, 2) << "showing an existing view takes no id";
    // Two views were created, A and B, and A was destroyed, so one is left.
    EXPECT_EQ(adnet::stats().bannersCreated - adnet::stats().bannersDestroyed, 1);
}

TEST(BannerShow, AFailedLoadClearsTheFlagsAndTheNextShowTakesTheNextId) {
    AdsWorld aw;
    aw.configure = [](AdsManager& m) { m.admobBannerIds = {"A", "B"}; };
    AdsManager& m = aw.launch();
    adnet::Settings s = adnet::settings();
    // Without fill the load comes back with no ad, which takes the manager through its failure
    // path.
    s.fill = false;
    adnet::setSettings(s);
    m.showAdMobBannerTopRight();
    aw.settle();
    EXPECT_FALSE(m.bannerViewTopRightLoaded);
    EXPECT_FALSE(m.bannerViewTopRightShowing);
    s.fill = true;
    adnet::setSettings(s);
    aw.forget();
    m.showAdMobBannerTopRight();
    aw.settle();
    // The failed attempt used up A, so the retry moves on to B instead of asking for the same id
    // again.
    EXPECT_EQ(createdIds(aw.sdk()), std::vector<std::string>{"B"});
    EXPECT_TRUE(m.bannerViewTopRightShowing);
}

// Each hide takes down every banner at its position, and no other.
TEST(BannerHide, EachHideTakesDownItsPositionOnly) {
    // One hide call and the shows whose banners it must take down. No show appears in two cases,
    // so the sizes can be subtracted from the total below.
    struct Case {
        const char* hide;
        std::vector<const char*> shows;
    };
    const Case cases[] = {
        {"hideAdmobTopBanner",
         {"showAdMobBannerTop", "showAdMobRectangleBannerTop", "showAdmobAdpativeBannerTop",
          "showAdmobAdpativeBannerTopCustomWidth", "showAdmobSmartBannerTop"}},
        {"hideAdmobBottomBanner",
         {"showAdMobBannerBottom", "showAdMobRectangleBannerBottom", "showAdmobAdpativeBannerBottom",
          "showAdmobAdpativeBannerBottomCustomWidth", "showAdmobSmartBannerBottom"}},
        {"hideAdmobTopLeftBanner",
         {"showAdMobBannerTopLeft", "showAdMobRectangleBannerTopLeft",
          "showAdmobAdpativeBannerTopLeftCustomWidth"}},
        {"hideAdmobTopRightBanner",
         {"showAdMobBannerTopRight", "showAdMobRectangleBannerTopRight",
          "showAdmobAdpativeBannerTopRightCustomWidth"}},
        {"hideAdmobBottomLeftBanner",
         {"showAdMobBannerBottomLeft", "showAdMobRectangleBannerBottomLeft",
          "showAdmobAdpativeBannerBottomLeftCustomWidth"}},
        {"hideAdmobBottomRightBanner",
         {"showAdMobBannerBottomRight", "showAdMobRectangleBannerBottomRight",
          "showAdmobAdpativeBannerBottomRightCustomWidth"}},
        {"hideAdmobCenterBanner",
         {"showAdMobBannerCenter", "showAdMobRectangleBannerCenter", "showAdmobAdpativeBannerCenter"}},
    };
    std::vector<const char*> every;
    for (const Case& c : cases) every.insert(every.end(), c.shows.begin(), c.shows.end());
    // Five each for top and bottom and three each for the four corners and the center: 5 + 5 + 15
    // = 25. A show added to or dropped from the table stops the test here until the number is
    // updated.
    ASSERT_EQ(every.size(), 25u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hide);
        AdsWorld aw;
        AdsManager& m = aw.launch();
        // All the banners are put up in every case, not just those of the position under test, so
        // a hide that reaches too far is caught too.
        for (const char* op : every) ASSERT_TRUE(callOperation(m, op)) << op;
        aw.settle();
        ASSERT_EQ(visibleCount(), 25);
        ASSERT_TRUE(callOperation(m, c.hide));
        // The top hide leaves 25 - 5 = 20 banners, a corner hide 25 - 3 = 22.
        EXPECT_EQ(visibleCount(), static_cast<int>(25 - c.shows.size()));
        // Some banners are already hidden at this point, so this also covers hiding a banner
        // twice.
        callOperation(m, "hideAllAdmobBanners");
        EXPECT_EQ(visibleCount(), 0);
        EXPECT_EQ(adnet::stats().bannersDestroyed, 0) << "hides keep their views";
    }
}

// With no view made yet, a hide has nothing to act on: it must send nothing to the network and
// leave the flags false.
TEST(BannerHide, AHideBeforeAnyBannerCallsNothing) {
    AdsWorld aw;
    AdsManager& m = aw.launch();
    aw.forget();
    m.hideAdmobTopLeftBanner();
    m.hideAllAdmobBanners();
    EXPECT_TRUE(aw.sdk().empty());
    EXPECT_FALSE(m.bannerViewTopLeftShowing || m.bannerViewRectangleTopLeftShowing ||
                 m.bannerViewCustomWidthAdaptiveTopLeftShowing);
}

// The level selection shows the top-right banner before the mission loads; it is still there in the
// mission until something hides it.
TEST(BannerShow, ABannerStaysOnScreenAcrossSceneLoads) {
    AdsWorld aw;
    AdsManager& m = aw.launch();
    // Scene 2 is the level selection; scene 1, loaded further down, stands in for the mission. The
    // manager outlives both loads, and its banner views with it.
    aw.w.loadSceneNow(2);
    m.showAdMobBannerTopRight();
    aw.settle();
    aw.w.loadSceneNow(1);
    aw.run(0.1);
    EXPECT_EQ(visibleCount(), 1);
    EXPECT_TRUE(m.bannerViewTopRightShowing);
    m.hideAdmobTopRightBanner();
    EXPECT_EQ(visibleCount(), 0);
}

// Only the plain top and bottom positions name an edge to collapse towards; a corner such as
// top-left loads as an ordinary banner, without the extra request.
TEST(BannerShow, ACollapsibleBannerAsksToCollapseTowardsItsEdge) {
    struct Case {
        adnet::Position position;
        const char* load;
    };
    for (const Case c : {Case{adnet::Position::Top, "load banner A collapsible=top"},
                         Case{adnet::Position::Bottom, "load banner A collapsible=bottom"},
                         Case{adnet::Position::TopLeft, "load banner A"}}) {
        SCOPED_TRACE(c.load);
        AdsWorld aw;
        aw.configure = [](AdsManager& m) { m.admobBannerIds = {"A"}; };
        AdsManager& m = aw.launch();
        BannerViewRef view = m.ShowAdmobBannerCollapsible(nullptr, adnet::standardBanner(), c.position);
        ASSERT_TRUE(view);
        const std::vector<std::string> lines = aw.sdk();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.load), lines.end());
        // The call handed this view to the test, so the test gives it back before the world goes
        // away.
        view->destroy();
    }
}

}  // namespace
}  // namespace kb::game
