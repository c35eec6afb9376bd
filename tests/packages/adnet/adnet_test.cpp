// The simulated ad network: every setting's path (fill, latency, errors, expiry), one full-screen ad
// at a time, the game's input held under it, banners at their places, and the log lines a scripted
// check reads.
#include "packages/adnet/adnet.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "engine/core/world.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/draw2d.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/widgets.hpp"
#include "tests/support/sdk_world.hpp"
#include "tests/support/settings_guard.hpp"

namespace kb::adnet {
namespace {

using ::testing::ElementsAre;
using NetSettings = test::SettingsGuard<Settings, settings, setSettings>;

// A stepped world running under the given ad settings, with a place to keep the answer of an
// interstitial load. The tests drive it by frames of 0.1 s, so a latency of 0.5 s is five frames.
struct Net : test::SteppedWorld {
    explicit Net(const Settings& s = {}) : guard(s) {}
    // Keeps the log lines that begin with the network's prefix; rfind with position 0 matches at
    // the start of the text and nowhere else.
    static std::vector<std::string> lines() {
        std::vector<std::string> out;
        for (const LogLine& l : Log::lines())
            if (l.text.rfind("adnet: ", 0) == 0) out.push_back(l.text);
        return out;
    }
    // Loads an interstitial; `ad` and `error` take the completion's answer.
    void loadInterstitial(const std::string& unit) {
        // The completion holds a pointer to this object, so it must not run after the Net is gone.
        // A later load replaces the ad kept here, so destroy the earlier one first or it counts as
        // dropped undestroyed.
        InterstitialAd::load(unit, Request{},
                             [this](std::shared_ptr<InterstitialAd> a, std::optional<Error> e) {
                                 ++completions;
                                 ad = std::move(a);
                                 error = e;
                             });
    }

    // Members go in reverse order, so the ad is released while these settings still apply, and the
    // world in the base class goes last.
    NetSettings guard;
    int completions = 0;
    std::shared_ptr<InterstitialAd> ad;
    std::optional<Error> error;
};

// Other tests load with short ids such as "u" and are filled just the same; the empty id in the
// table below is the one answered with an error.
const char* kUnit = "ca-app-pub-3940256099942544/1033173712";

TEST(AdNetwork, ALoadIsAnsweredAfterItsLatencyAsTheSettingsSay) {
    struct Case {
        const char* name;
        Settings settings;
        std::string unit;
        std::optional<int> error;  // none: filled
        int frames;                // until the answer
    };
    // The frame counts follow from 0.1 s a frame: 1 s is 10 frames, 0.2 s is 2. No latency still
    // means one frame, because an answer arrives in a frame and not inside the load call.
    const Case cases[] = {
        {"filled after the default latency", {}, kUnit, std::nullopt, 5},
        {"filled at once with no latency", {.latency = 0}, kUnit, std::nullopt, 1},
        {"no fill", {.fill = false, .latency = 1}, kUnit, kNoFill, 10},
        {"network error", {.latency = 0.2, .loadError = true}, kUnit, kNetworkError, 2},
        {"no unit id", {}, "", kInvalidRequest, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Net net(c.settings);
        net.loadInterstitial(c.unit);
        // Stopping one frame short pins the answer to its exact frame. With no latency this runs
        // zero frames and so checks that the load did not answer on the spot.
        net.frames(c.frames - 1);
        EXPECT_EQ(net.completions, 0) << "not before its latency";
        net.frames(1);
        ASSERT_EQ(net.completions, 1);
        // An answer carries either an ad or an error, never both and never neither.
        EXPECT_EQ(net.ad == nullptr, c.error.has_value());
        EXPECT_EQ(net.error ? std::optional<int>(net.error->code) : std::nullopt, c.error);
        if (net.ad) {
            EXPECT_TRUE(net.ad->canShow());
        }
        // Twice the longest wait in the table, so a second answer to the same load would have
        // shown up by now.
        net.frames(20);
        EXPECT_EQ(net.completions, 1) << "one completion per load";
        if (net.ad) net.ad->destroy();
    }
}

TEST(AdNetwork, EveryFormatLoadsShowsAndClosesWithItsEventsInOrder) {
    struct Case {
        FullScreenAd::Format format;
        bool rewarded;
    };
    for (const Case c :
         {Case{FullScreenAd::Format::Interstitial, false}, Case{FullScreenAd::Format::Rewarded, true},
          Case{FullScreenAd::Format::RewardedInterstitial, true},
          Case{FullScreenAd::Format::AppOpen, false}}) {
        SCOPED_TRACE(std::string(name(c.format)));
        Net net({.latency = 0, .closeButton = 2});
        std::shared_ptr<FullScreenAd> ad;
        std::vector<std::string> events;
        // Generic because each format's load hands over its own ad type; each converts to the
        // shared base pointer, which lets one set of checks serve all four.
        auto keep = [&](auto a, std::optional<Error>) { ad = a; };
        switch (c.format) {
            case FullScreenAd::Format::Interstitial:
                InterstitialAd::load("u", {}, keep);
                break;
            case FullScreenAd::Format::Rewarded:
                RewardedAd::load("u", {}, keep);
                break;
            case FullScreenAd::Format::RewardedInterstitial:
                RewardedInterstitialAd::load("u", {}, keep);
                break;
            case FullScreenAd::Format::AppOpen:
                AppOpenAd::load("u", {}, keep);
                break;
        }
        net.frames(1);
        ASSERT_TRUE(ad);
        EXPECT_EQ(ad->format(), c.format);
        ad->onImpression = [&] { events.push_back("impression"); };
        ad->onClosed = [&] { events.push_back("closed"); };
        auto reward = [&](const Reward&) { events.push_back("reward"); };
        // The formats differ in how they are shown, as the rewarded ones take a reward callback.
        // The casts hold because the switch above loaded the type that belongs to this same
        // format.
        switch (c.format) {
            case FullScreenAd::Format::Interstitial:
                std::static_pointer_cast<InterstitialAd>(ad)->show();
                break;
            case FullScreenAd::Format::Rewarded:
                std::static_pointer_cast<RewardedAd>(ad)->show(reward);
                break;
            case FullScreenAd::Format::RewardedInterstitial:
                std::static_pointer_cast<RewardedInterstitialAd>(ad)->show(reward);
                break;
            case FullScreenAd::Format::AppOpen:
                std::static_pointer_cast<AppOpenAd>(ad)->show();
                break;
        }
        EXPECT_TRUE(fullScreenOnScreen().has_value()) << "on screen at once";
        EXPECT_FALSE(ad->canShow()) << "an ad shows once";
        EXPECT_THAT(events, ::testing::IsEmpty()) << "events come between frames";
        net.frames(1);
        EXPECT_THAT(events, ElementsAre("impression"));
        // Lets the close button's 2 s pass, so that closing now counts as having watched the ad
        // and the rewarded formats pay out.
        net.seconds(2);
        EXPECT_TRUE(closeFullScreen());
        EXPECT_FALSE(fullScreenOnScreen());
        net.frames(1);
        // The reward is raised before the close, so a game can settle it by the time it hears that
        // the ad has gone.
        const std::vector<std::string> expected =
            c.rewarded ? std::vector<std::string>{"impression", "reward", "closed"}
                       : std::vector<std::string>{"impression", "closed"};
        EXPECT_EQ(events, expected);
        ad->destroy();
    }
}

TEST(AdNetwork, ARewardIsEarnedOnlyByWatchingUntilTheCloseButton) {
    Net net({.latency = 0, .closeButton = 3});
    std::shared_ptr<RewardedAd> ad;
    RewardedAd::load("u", {}, [&](auto a, auto) { ad = a; });
    net.frames(1);
    int rewards = 0;
    ad->show([&](const Reward&) { ++rewards; });
    net.seconds(1);
    // Closed after 1 s of the 3 s before the button, by the direct call, which does not wait for
    // the button.
    closeFullScreen();
    // Events arrive in later frames, so a count of 0 taken straight after closing would prove
    // nothing.
    net.frames(2);
    EXPECT_EQ(rewards, 0);
    ad->destroy();
}

TEST(AdNetwork, ALoadedAdExpires) {
    Net net({.latency = 0, .expiry = 2});
    net.loadInterstitial(kUnit);
    net.frames(1);
    ASSERT_TRUE(net.ad);
    // 19 frames of 0.1 s, which leaves the ad one frame short of its 2 s. The next frame reaches
    // the limit exactly, and that already counts as expired.
    net.seconds(1.9);
    EXPECT_TRUE(net.ad->canShow());
    net.frames(1);  // 2 s after it loaded
    EXPECT_FALSE(net.ad->canShow());
    std::optional<Error> failed;
    // Attached before the show, as the expired ad reports its failure through this handler in the
    // frame after the call.
    net.ad->onShowFailed = [&](const Error& e) { failed = e; };
    net.ad->show();
    EXPECT_FALSE(fullScreenOnScreen());
    net.frames(1);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->code, kExpired);
    net.ad->destroy();
}

TEST(AdNetwork, AShowThatFailsRaisesItsErrorAndShowsNothing) {
    struct Case {
        const char* name;
        Settings settings;
        bool destroyFirst;
        bool showTwice;
        int code;
    };
    // In each case the load itself succeeds and the show is what fails. The last row closes by
    // itself after 0.1 s, so that its second show meets an ad already used and not one still on
    // screen.
    const Case cases[] = {
        {"show error", {.latency = 0, .showError = true}, false, false, kShowFailed},
        {"destroyed", {.latency = 0}, true, false, kDestroyed},
        {"shown before", {.latency = 0, .autoClose = 0.1}, false, true, kAlreadyShown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Net net(c.settings);
        net.loadInterstitial(kUnit);
        net.frames(1);
        ASSERT_TRUE(net.ad);
        std::vector<int> failures;
        net.ad->onShowFailed = [&](const Error& e) { failures.push_back(e.code); };
        if (c.destroyFirst) net.ad->destroy();
        if (c.showTwice) {
            net.ad->show();
            net.frames(3);
            EXPECT_FALSE(fullScreenOnScreen()) << "closed by itself";
        }
        net.ad->show();
        EXPECT_FALSE(fullScreenOnScreen());
        net.frames(1);
        // Exactly one code: in the case shown twice, the first show worked and must have added
        // nothing to the list.
        EXPECT_THAT(failures, ElementsAre(c.code));
        // A second destroy is counted as a mistake in the network's statistics, so the ad
        // destroyed at the start is left alone.
        if (!net.ad->destroyed()) net.ad->destroy();
    }
}

TEST(AdNetwork, NeverPutsOneFullScreenAdOverAnother) {
    Net net({.latency = 0});
    std::shared_ptr<InterstitialAd> first, second;
    InterstitialAd::load("first", {}, [&](auto a, auto) { first = a; });
    InterstitialAd::load("second", {}, [&](auto a, auto) { second = a; });
    net.frames(1);
    ASSERT_TRUE(first && second);
    int secondEvents = 0;
    second->onImpression = [&] { ++secondEvents; };
    second->onShowFailed = [&](const Error&) { ++secondEvents; };
    first->show();
    // A refusal is not a failure. An ad that fails to show raises onShowFailed, while one refused
    // because another is on screen keeps quiet and can be shown later.
    second->show();
    EXPECT_EQ(fullScreenOnScreen()->unitId, "first");
    EXPECT_TRUE(second->canShow()) << "the refused ad stays as it was";
    net.frames(2);
    EXPECT_EQ(secondEvents, 0) << "the refused show shows nothing and raises nothing";
    // Takes the first ad down at once, so the second can be shown with no frame in between.
    closeFullScreen();
    second->show();
    EXPECT_EQ(fullScreenOnScreen()->unitId, "second");
    const Stats s = stats();
    EXPECT_EQ(s.refusedShows, 1);
    EXPECT_EQ(s.maxFullScreenOnScreen, 1);
    // Three shows were asked for; the refused one is counted by itself and not among these.
    EXPECT_EQ(s.shows, 2);
    first->destroy();
    second->destroy();
}

TEST(AdNetwork, AnAdDestroyedOnScreenStaysUntilClosedAndStillRaisesItsClose) {
    Net net({.latency = 0, .autoClose = 1});
    net.loadInterstitial(kUnit);
    net.frames(1);
    bool closed = false;
    net.ad->onClosed = [&] { closed = true; };
    net.ad->show();
    // Destroying comes before letting go, which is why the ad is not counted as dropped at the
    // end. With the game's last pointer gone, the network itself has to keep the ad alive until it
    // closes.
    net.ad->destroy();
    net.ad = nullptr;  // the game let go of it while the player still watches it
    EXPECT_TRUE(fullScreenOnScreen());
    net.seconds(1);
    EXPECT_FALSE(fullScreenOnScreen());
    // The ad closes within the second above, and its event follows a frame later.
    net.frames(1);
    EXPECT_TRUE(closed);
    EXPECT_EQ(stats().droppedUndestroyed, 0);
}

TEST(AdNetwork, CountsEveryAdDestroyedOnceTwiceOrNever) {
    Net net({.latency = 0});
    std::vector<std::shared_ptr<InterstitialAd>> ads;
    for (int i = 0; i < 3; ++i) InterstitialAd::load("u", {}, [&](auto a, auto) { ads.push_back(a); });
    net.frames(1);
    ASSERT_EQ(ads.size(), 3u);
    ads[0]->destroy();
    ads[1]->destroy();
    ads[1]->destroy();
    // This must release the last pointer for the drop to be counted, so the network may not hold
    // on to an ad that was delivered and is not on screen.
    ads[2] = nullptr;  // let go without destroying
    Stats s = stats();
    EXPECT_EQ(s.adsDelivered, 3);
    // Counts ads and not calls: the second destroy of ads[1] goes to destroyedTwice, while the
    // total of calls below includes it.
    EXPECT_EQ(s.adsDestroyed, 2);
    EXPECT_EQ(s.destroyedTwice, 1);
    EXPECT_EQ(s.droppedUndestroyed, 1);
    EXPECT_EQ(s.calls, 6) << "three loads and three destroys";
}

TEST(AdNetwork, HoldsTheGamesInputUnderAFullScreenAdAndClosesOnItsButton) {
    // The widget types are registered before any of them is added to an object.
    registerUiTypes();
    Net net({.latency = 0, .closeButton = 2});
    Object* canvas = net.w.createObject("Canvas");
    net.w.addComponent<UiRect>(canvas);
    Object* o = net.w.createObject("Play", canvas);
    net.w.addComponent<UiRect>(o);  // the whole screen
    net.w.addComponent<Image>(o);
    auto* play = net.w.addComponent<Button>(o);
    net.loadInterstitial(kUnit);
    net.frames(1);
    net.ad->show();

    // The button's middle is 64 pixels in from the right and top edges, at (1216, 64). This local
    // name hides the closeButton function that a later test calls.
    const glm::vec2 middle(640, 360), closeButton(1280 - 24 - 40, 24 + 40);
    // A tap with W held: whether the game read the key, and whether the button under it went down.
    auto tap = [&](glm::vec2 p) {
        net.frames(1, [&] {
            Input::setPointer(p, true);
            Input::setKey(Key::W, true);
        });
        // Read between the press and the release, the one moment when the key and the button could
        // both be held.
        const std::pair<bool, bool> reached{Input::held(Key::W), play->held()};
        net.frames(1, [&] {
            Input::setPointer(p, false);
            Input::setKey(Key::W, false);
        });
        return reached;
    };
    EXPECT_EQ(tap(middle), std::make_pair(false, false)) << "nothing reaches the game under the ad";
    tap(closeButton);
    EXPECT_TRUE(fullScreenOnScreen()) << "the close button is not there yet";
    net.seconds(2);
    tap(closeButton);
    EXPECT_FALSE(fullScreenOnScreen());
    // The two inputs return at different times. The pointer is held back a little longer than the
    // keys, so that a tap meant for the ad does not press what lies under it.
    EXPECT_EQ(tap(middle), std::make_pair(true, false)) << "the keys are back at once; the tap was the ad's";
    net.seconds(1);
    EXPECT_EQ(tap(middle), std::make_pair(true, true)) << "the game has its input back";
    net.ad->destroy();
}

TEST(AdNetwork, TheFrequencyCapDeclinesInterstitialsTooSoonAfterTheStartOrTheLastOne) {
    // Shows asked at these session times (s), with the game's cap of 90 s and 60 s at the start.
    struct Case {
        const char* name;
        std::vector<std::pair<double, bool>> asks;  // time, shown
    };
    // In the second row the show at 60 blocks 149.9, which is 89.9 s later, and allows 150. In the
    // third, the refusals at 80 and 120 change nothing, as 160 is 90 s after the show at 70.
    const Case cases[] = {
        {"none in the first minute", {{1, false}, {30, false}, {59.9, false}, {60, true}}},
        {"then one per 90 s",
         {{60, true}, {100, false}, {149.9, false}, {150, true}, {200, false}, {240, true}}},
        {"a declined show does not restart the wait", {{70, true}, {80, false}, {120, false}, {160, true}}},
        {"a long gap shows at once", {{300, true}, {1000, true}, {1089, false}, {1090.1, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Session time starts again with each Net, which the rows need since their times count
        // from the start.
        Net net({.latency = 0, .autoClose = 5, .interstitialGap = 90, .interstitialStart = 60});
        double at = 0;
        for (const auto& [when, shown] : c.asks) {
            SCOPED_TRACE(when);
            // Stops one frame before the asked time, and the load's own frame makes up the rest:
            // for the first ask at 1 s, 0.9 s here and 0.1 s below.
            net.seconds(when - at - 0.1);
            net.loadInterstitial(kUnit);
            net.frames(1);  // loaded at `when`
            at = when;
            ASSERT_TRUE(net.ad);
            const int before = stats().shows;
            net.ad->show();
            EXPECT_EQ(stats().shows - before, shown ? 1 : 0);
            EXPECT_EQ(fullScreenOnScreen().has_value(), shown);
            EXPECT_EQ(net.ad->canShow(), !shown) << "a declined ad stays as it was, to show later";
            // An ad left on screen would make the next show be refused for that reason and hide
            // what the cap does.
            if (shown) closeFullScreen();
            net.ad->destroy();
        }
    }
}

TEST(AdNetwork, TheFrequencyCapIsLoggedAsARefusalAndLeavesOtherFormatsAlone) {
    Net net({.latency = 0, .interstitialGap = 90, .interstitialStart = 60});
    std::shared_ptr<AppOpenAd> appOpen;
    AppOpenAd::load("open", {}, [&](auto a, auto) { appOpen = a; });
    net.loadInterstitial(kUnit);
    net.frames(1);
    int events = 0;
    net.ad->onImpression = [&] { ++events; };
    net.ad->onShowFailed = [&](const Error&) { ++events; };
    net.ad->show();
    net.frames(2);
    EXPECT_EQ(events, 0) << "a declined show raises nothing";
    // The cap has its own counter, apart from refusedShows, which counts a show asked for while
    // another ad is up.
    EXPECT_EQ(stats().cappedShows, 1);
    // Only the start of the line is matched, up to the opening bracket, so the details that follow
    // may change freely.
    EXPECT_THAT(
        Net::lines(),
        ::testing::Contains(::testing::StartsWith("adnet: show refused interstitial " + std::string(kUnit) +
                                                  ": frequency cap: too early in the session (")));
    appOpen->show();
    EXPECT_EQ(fullScreenOnScreen()->format, FullScreenAd::Format::AppOpen) << "the cap is for interstitials";
    closeFullScreen();
    net.ad->destroy();
    appOpen->destroy();
}

TEST(AdNetwork, EnterEscapeOrAControllerCloseAFullScreenAdOnceItsButtonIsShown) {
    registerUiTypes();
    for (Key k : {Key::Enter, Key::Escape}) {
        SCOPED_TRACE(static_cast<int>(k));
        // An autoClose of 0 turns closing by itself off and does not mean at once: the ad is still
        // up after the first press. So only the key can have closed it later.
        Net net({.latency = 0, .closeButton = 2, .autoClose = 0});
        Object* canvas = net.w.createObject("Canvas");
        net.w.addComponent<UiRect>(canvas);
        net.loadInterstitial(kUnit);
        net.frames(1);
        net.ad->show();
        auto press = [&] {
            // Press and release take a frame each, so the second press is a new one and not a key
            // still held down.
            net.frames(1, [&] { Input::setKey(k, true); });
            net.frames(1, [&] { Input::setKey(k, false); });
        };
        press();
        EXPECT_TRUE(fullScreenOnScreen()) << "not before its close button";
        net.seconds(2);
        press();
        EXPECT_FALSE(fullScreenOnScreen());
        net.ad->destroy();
    }
}

TEST(AdNetwork, TheTwoCornerBannersOfAnEdgeNeverOverlap) {
    for (glm::ivec2 size :
         {glm::ivec2(390, 844), glm::ivec2(844, 390), glm::ivec2(1280, 720), glm::ivec2(600, 600)}) {
        SCOPED_TRACE(::testing::Message() << size.x << " x " << size.y);
        Net net({.latency = 0});
        Input::setScreenSize(size);
        BannerView left("left", standardBanner(), Position::TopLeft),
            right("right", standardBanner(), Position::TopRight);
        left.load({});
        right.load({});
        net.frames(1);
        const auto b = visibleBanners(size.x, size.y);
        ASSERT_EQ(b.size(), 2u);
        // At 1280 wide the two banners of 640 meet exactly in the middle. At 390 wide each can
        // have at most 195, about 30.5 high at the same proportions. The small allowance is for
        // float rounding.
        EXPECT_LE(b[0].x + b[0].w, b[1].x + 0.01f);
        EXPECT_GT(b[0].h, 0);
        EXPECT_NEAR(b[0].w / b[0].h, 320.0f / 50.0f, 0.01f) << "smaller, not squashed";
    }
}

TEST(AdNetwork, TheCloseButtonLiesClearOfTheBannersAndATapForItNeverReachesOne) {
    registerUiTypes();
    // Window shapes from 16:9 to 21:9, and a phone held sideways.
    for (glm::ivec2 size : {glm::ivec2(1280, 720), glm::ivec2(2560, 1080), glm::ivec2(844, 390)}) {
        SCOPED_TRACE(size.x);
        // The button is there from the first moment and the ad never closes by itself, so the tap
        // is what closes it.
        Net net({.latency = 0, .closeButton = 0, .autoClose = 0});
        Input::setScreenSize(size);
        BannerView left("left", standardBanner(), Position::TopLeft),
            right("right", standardBanner(), Position::TopRight);
        left.load({});
        right.load({});
        net.loadInterstitial(kUnit);
        net.frames(1);
        ASSERT_EQ(visibleBanners(size.x, size.y).size(), 2u);
        net.ad->show();
        const auto c = closeButton(size.x, size.y);
        ASSERT_TRUE(c);
        for (const VisibleBanner& b : visibleBanners(size.x, size.y)) {
            // Two rectangles are apart if they are separate on at least one axis; touching edges
            // count as apart.
            const bool apart =
                c->x >= b.x + b.w || c->x + c->w <= b.x || c->y >= b.y + b.h || c->y + c->h <= b.y;
            EXPECT_TRUE(apart) << "the close button under the " << name(b.position) << " banner";
        }
        const glm::vec2 onX(c->x + c->w / 2, c->y + c->h / 2);
        // Ten pixels in from the top right corner, which lies within the right banner at each of
        // these sizes.
        const glm::vec2 onBanner(size.x - 10.0f, 10.0f);
        auto tap = [&](glm::vec2 p) {
            net.frames(1, [&] { Input::setPointer(p, true); });
            net.frames(1, [&] { Input::setPointer(p, false); });
        };
        // Empties the log so that the checks below see only what the taps cause.
        Log::clear();
        tap(onX);
        EXPECT_FALSE(fullScreenOnScreen());
        // Follows the closing tap with no pause, while the pointer is still held back; the second
        // of waiting further down lets that run out.
        tap(onBanner);  // the second tap of a double tap, as the ad went
        EXPECT_THAT(Net::lines(),
                    ::testing::Not(::testing::Contains(::testing::StartsWith("adnet: click banner"))));
        net.seconds(1);
        tap(onBanner);
        EXPECT_THAT(Net::lines(), ::testing::Contains("adnet: click banner right"))
            << "later taps are the banner's";
        net.ad->destroy();
    }
}

TEST(AdNetwork, ABannerLoadsAtItsPlaceShowsHidesAndFails) {
    struct Case {
        Position position;
        Size size;
        Rect2D rect;  // on a 1280 x 720 window: 2 pixels a point
    };
    // At 2 pixels a point a 320 x 50 banner is 640 x 100, so centred it starts at (1280 - 640) / 2
    // = 320 and at the bottom at 720 - 100 = 620. The 500 point adaptive one is 1000 wide and
    // starts at 140.
    const Case cases[] = {
        {Position::Top, standardBanner(), {320, 0, 640, 100}},
        {Position::Bottom, standardBanner(), {320, 620, 640, 100}},
        {Position::TopLeft, standardBanner(), {0, 0, 640, 100}},
        {Position::TopRight, standardBanner(), {640, 0, 640, 100}},
        {Position::BottomLeft, mediumRectangle(), {0, 220, 600, 500}},
        {Position::BottomRight, mediumRectangle(), {680, 220, 600, 500}},
        {Position::Center, mediumRectangle(), {340, 110, 600, 500}},
        {Position::Top, smartBanner(), {0, 0, 1280, 64}},
        {Position::Bottom, anchoredAdaptive(kFullWidth), {0, 612, 1280, 108}},
        {Position::Top, anchoredAdaptive(500), {140, 0, 1000, 108}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(name(c.position)) + " " + std::to_string(c.size.width));
        Net net;
        auto view = std::make_shared<BannerView>("b", c.size, c.position);
        int loaded = 0;
        view->onLoaded = [&] { ++loaded; };
        view->load(Request{});
        // One frame short of the default latency of 0.5 s.
        net.frames(4);
        EXPECT_FALSE(view->visible());
        net.frames(1);
        EXPECT_EQ(loaded, 1);
        EXPECT_TRUE(view->visible()) << "a loaded banner shows itself";
        auto shown = visibleBanners(1280, 720);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].x, c.rect.x);
        EXPECT_EQ(shown[0].y, c.rect.y);
        EXPECT_EQ(shown[0].w, c.rect.w);
        EXPECT_EQ(shown[0].h, c.rect.h);
        // Hiding keeps the loaded ad, so the show after it needs no new load.
        view->hide();
        EXPECT_TRUE(visibleBanners(1280, 720).empty());
        view->show();
        EXPECT_EQ(visibleBanners(1280, 720).size(), 1u);
    }

    Net net({.fill = false});
    BannerView view("b", standardBanner(), Position::Top);
    std::optional<Error> failed;
    view.onLoadFailed = [&](const Error& e) { failed = e; };
    view.load(Request{});
    // Just long enough for the default latency, after which the answer is a failure and the banner
    // has no content.
    net.seconds(0.5);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->code, kNoFill);
    view.show();
    EXPECT_FALSE(view.visible()) << "nothing to show";
}

TEST(AdNetwork, ABannerHiddenOrDestroyedWhileLoadingStaysAway) {
    Net net;
    BannerView hidden("h", standardBanner(), Position::TopLeft);
    BannerView gone("g", standardBanner(), Position::TopRight);
    int goneEvents = 0;
    gone.onLoaded = [&] { ++goneEvents; };
    hidden.load({});
    gone.load({});
    // Both calls come while the loads are still waiting. Hiding lets the load finish but stops the
    // banner from showing itself, so show() works later without another load; destroying also
    // silences its events.
    hidden.hide();
    gone.destroy();
    net.seconds(1);
    EXPECT_FALSE(hidden.visible());
    EXPECT_EQ(goneEvents, 0);
    hidden.show();
    EXPECT_TRUE(hidden.visible());
    // Read while both views still exist, so it counts the explicit destroy and not the end of an
    // object's life.
    EXPECT_EQ(stats().bannersDestroyed, 1);
}

TEST(AdNetwork, DrawsBannersAtTheirPlaceAndAFullScreenAdOverAll) {
    Net net({.latency = 0});
    BannerView view("b", standardBanner(), Position::TopRight);
    view.load({});
    net.loadInterstitial(kUnit);
    net.frames(1);
    // Each drawing gets its own recorder, so the positions in the second list start from zero.
    RecordingDraw2D banner;
    net.w.system<UiSystem>().draw(banner);
    ASSERT_FALSE(banner.calls.empty());
    EXPECT_EQ(banner.calls[0].rect.x, 640);
    EXPECT_EQ(banner.calls[0].rect.w, 640);
    net.ad->show();
    RecordingDraw2D cover;
    net.w.system<UiSystem>().draw(cover);
    const auto whole =
        std::find_if(cover.calls.begin(), cover.calls.end(), [](const RecordingDraw2D::Call& c) {
            return c.rect.x == 0 && c.rect.y == 0 && c.rect.w == 1280 && c.rect.h == 720;
        });
    ASSERT_NE(whole, cover.calls.end()) << "the ad covers the whole window";
    // Later calls paint over earlier ones, so a full-window rectangle that is not the first call
    // has something beneath it.
    EXPECT_GT(whole - cover.calls.begin(), 0) << "over the banner";
    net.ad->destroy();
}

TEST(AdNetwork, EachCallAndEventIsOneLogLineInItsOrder) {
    // With frames of 0.1 s the load takes one frame and the ad closes itself after two; the three
    // frames after the show also cover the closed event.
    Net net({.latency = 0.1, .autoClose = 0.2});
    initialize([](const InitStatus&) {});
    net.frames(1);
    net.loadInterstitial(kUnit);
    net.frames(1);
    // Called for its log line, so the answer is not used.
    net.ad->canShow();
    net.ad->show();
    net.frames(3);
    net.ad->destroy();
    const std::string u = kUnit;
    // The list must match whole and in order, so any line added to the network's log on this path
    // has to be added here too.
    EXPECT_THAT(Net::lines(),
                ElementsAre("adnet: initialize", "adnet: initialized", "adnet: load interstitial " + u,
                            "adnet: loaded interstitial " + u, "adnet: can-show interstitial " + u + ": yes",
                            "adnet: show interstitial " + u, "adnet: impression interstitial " + u,
                            "adnet: close interstitial " + u, "adnet: closed interstitial " + u,
                            "adnet: destroy interstitial " + u));
}

TEST(AdNetwork, CompletionsArriveOnlyInFramesOnTheMainThread) {
    Net net({.latency = 0});
    std::thread::id ranOn;
    InterstitialAd::load("u", {}, [&](auto a, auto) {
        // A default thread id stands for no thread, which is how the test can tell that the
        // completion has not run yet.
        ranOn = std::this_thread::get_id();
        // An ad may be destroyed inside its own completion, and here it must be, since nothing
        // keeps it afterwards.
        a->destroy();
    });
    // Real time passes but no frame runs, so an answer sent from a timer or another thread would
    // show here.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ranOn, std::thread::id()) << "nothing arrives between frames by itself";
    net.frames(1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

}  // namespace
}  // namespace kb::adnet
