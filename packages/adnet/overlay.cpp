// What the player sees of the ad network: banners over the game at their positions, and a
// full-screen ad over everything with its close button after a few seconds.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/platform/log.hpp"
#include "engine/render/draw2d.hpp"
#include "engine/ui/overlay.hpp"
#include "engine/ui/ui_system.hpp"
#include "packages/adnet/network.hpp"

namespace kb::adnet {

namespace {

const glm::vec4 kBannerFill{0.97f, 0.96f, 0.90f, 1};
const glm::vec4 kBannerEdge{0.20f, 0.45f, 0.85f, 1};
const glm::vec4 kInk{0.10f, 0.12f, 0.16f, 1};
const glm::vec4 kBadge{0.95f, 0.75f, 0.15f, 1};
const glm::vec4 kCover{0.06f, 0.07f, 0.10f, 1};
const glm::vec4 kCard{0.16f, 0.35f, 0.70f, 1};
const glm::vec4 kLight{1, 1, 1, 1};
const glm::vec4 kDim{0.75f, 0.80f, 0.90f, 1};

const char* title(FullScreenAd::Format f) {
    switch (f) {
        case FullScreenAd::Format::Interstitial:
            return "Interstitial ad";
        case FullScreenAd::Format::Rewarded:
            return "Rewarded ad";
        case FullScreenAd::Format::RewardedInterstitial:
            return "Rewarded interstitial ad";
        case FullScreenAd::Format::AppOpen:
            return "Welcome back: app-open ad";
    }
    // No enumerator gets here; this covers a value cast from outside the enum, so the function
    // still returns a string.
    return "Ad";
}

// After a full-screen ad closed, the rest of the player's tapping is still meant for it (a second
// tap on the X, a tap as it went): for this long no press reaches a banner or the game.
constexpr double kAfterCloseGuard = 0.5;

// Both the press test and the drawing take the button from here, so the square the player sees is
// the one that reacts.
Rect2D closeRect(const Network& net, glm::vec2 screen) {
    Rect2D r;
    placeCloseButton(net, screen.x, screen.y, r.x, r.y, r.w, r.h);
    return r;
}

}  // namespace

// The close button's square at the top right: below every banner along the top edge, so it never
// lies under one, and a tap on it never lands where a banner is.
void placeCloseButton(const Network& net, float width, float height, float& x, float& y, float& w, float& h) {
    const float pt = pointSize(width, height);
    const float side = 40 * pt;
    float below = 0;
    for (const auto& weak : net.banners) {
        auto b = weak.lock();
        if (!b || !b->visible) continue;
        float bx = 0, by = 0, bw = 0, bh = 0;
        placeBanner(*b, width, height, bx, by, bw, bh);
        // The 24 points are the button's right margin plus an equal gap on its left. In a 720 x
        // 1280 window a point is 2 pixels and the side 80, so a banner counts when it reaches past
        // x = 592 and starts above y = 104. One from y = 0 that is 100 high puts the button at y =
        // 124; with none it sits at y = 24.
        if (bx + bw > width - side - 24 * pt && by < 12 * pt + side) below = std::max(below, by + bh);
    }
    x = width - side - 12 * pt;
    y = below + 12 * pt;
    w = h = side;
}

// Draws the network's ads and takes the presses and keys meant for them. It keeps no state but the
// reference: each call reads the network afresh, so an ad that opens, closes or hides takes effect
// at the next call.
class Overlay : public UiOverlay {
public:
    explicit Overlay(Network& net) : net_(net) {}

    bool modal() const override { return net_.onScreen != nullptr; }

    bool press(glm::vec2 p, glm::vec2 screen) override {
        if (net_.onScreen) {
            // A press outside the button, or before it appears, closes nothing but is still taken,
            // so it cannot fall through to a banner or the game.
            if (closeShown() && closeRect(net_, screen).contains(p)) net_.closeFullScreen();
            return true;
        }
        // closedAt is in microseconds and now() in seconds, hence the division. With an ad closed
        // at 12300000 (12.3 s), a press at 12.6 s is swallowed and one at 12.9 s goes on to the
        // banner test. Before any ad has closed, closedAt is empty and the guard is skipped.
        if (net_.closedAt && net_.now() - static_cast<double>(*net_.closedAt) / 1e6 < kAfterCloseGuard) {
            Log::info("adnet: press just after a full-screen ad closed: taken, not a banner click");
            return true;
        }
        if (auto b = bannerAt(p, screen)) {
            Log::info("adnet: click banner " + Log::printable(b->unitId));
            return true;
        }
        return false;
    }

    // Keys-only players and controllers: Enter (A) or Escape (B, Back) close the ad once its close
    // button is shown, as the button itself would.
    bool key(Key k) override {
        if (!net_.onScreen || (k != Key::Enter && k != Key::Escape)) return false;
        if (closeShown()) net_.closeFullScreen();
        return true;
    }

    // Tests in the same order as press(): a full-screen ad covers every point, then the topmost
    // banner counts. An empty string means no ad is there.
    std::string coverAt(glm::vec2 p, glm::vec2 screen) const override {
        if (net_.onScreen) return "a full-screen ad (" + std::string(name(net_.onScreen->format())) + ")";
        if (auto b = bannerAt(p, screen)) return "a banner ad (" + std::string(name(b->position)) + ")";
        return {};
    }

    void draw(Draw2D& d) override {
        const glm::vec2 screen = d.screenSize();
        const float pt = pointSize(screen.x, screen.y);
        // Painting order is stacking order: banners as they were made, then the full-screen ad
        // over them. bannerAt() walks the list backwards to match, so change both together.
        for (const auto& weak : net_.banners) {
            auto b = weak.lock();
            if (b && b->visible) drawBanner(d, *b, screen, pt);
        }
        if (net_.onScreen) drawFullScreen(d, screen, pt);
    }

private:
    std::shared_ptr<BannerView::State> bannerAt(glm::vec2 p, glm::vec2 screen) const {
        // The last made is drawn on top.
        for (auto it = net_.banners.rbegin(); it != net_.banners.rend(); ++it) {
            auto b = it->lock();
            if (!b || !b->visible) continue;
            Rect2D r;
            placeBanner(*b, screen.x, screen.y, r.x, r.y, r.w, r.h);
            if (r.contains(p)) return b;
        }
        return nullptr;
    }
    // Needs an ad on screen: the pointer is not checked here, so callers test onScreen first.
    double shownFor() const {
        const FullScreenAd::State& s = net_.onScreen->state();
        return static_cast<double>(net_.nowMicros() - s.shownAt) / 1e6;
    }
    // With a delay of 3 the button is absent at 2.9 s and present at 3.0 s; a delay of 0 shows it
    // at once.
    bool closeShown() const { return shownFor() >= net_.onScreen->state().closeButton; }

    static void drawBanner(Draw2D& d, const BannerView::State& b, glm::vec2 screen, float pt) {
        Rect2D r;
        placeBanner(b, screen.x, screen.y, r.x, r.y, r.w, r.h);
        // The border is the edge colour showing around a smaller inner rectangle; at least one
        // pixel keeps it visible in tiny windows.
        const float edge = std::max(1.0f, 2 * pt);
        d.rect(r, kBannerEdge);
        d.rect({r.x + edge, r.y + edge, r.w - 2 * edge, r.h - 2 * edge}, kBannerFill);
        const float badge = std::min(r.h - 2 * edge, 14 * pt);
        d.rect({r.x + edge, r.y + edge, badge * 1.6f, badge}, kBadge);
        d.text({r.x + edge, r.y + edge, badge * 1.6f, badge}, "Ad", badge * 0.7f, kInk, TextAlign::Center);
        const float line = std::min(14 * pt, r.h * 0.3f);
        // The width is worked back from pixels because the stored one may be kFullWidth (-1). At 2
        // pixels a point, 640 pixels reads "320 x 50 test banner" for a height of 50.
        const std::string size = std::to_string(static_cast<int>(std::lround(r.w / pt))) + " x " +
                                 std::to_string(b.size.height) + " test banner";
        d.text({r.x, r.y + r.h / 2 - line, r.w, line * 1.2f}, size, line, kInk, TextAlign::Center);
        d.text({r.x, r.y + r.h / 2 + line * 0.1f, r.w, line}, b.unitId, line * 0.75f, kBannerEdge,
               TextAlign::Center);
    }

    void drawFullScreen(Draw2D& d, glm::vec2 screen, float pt) const {
        const FullScreenAd::State& s = net_.onScreen->state();
        d.rect({0, 0, screen.x, screen.y}, kCover);
        const Rect2D card{screen.x * 0.15f, screen.y * 0.18f, screen.x * 0.7f, screen.y * 0.64f};
        d.rect(card, kCard);
        d.rect({card.x, card.y, 30 * pt, 16 * pt}, kBadge);
        d.text({card.x, card.y, 30 * pt, 16 * pt}, "Ad", 11 * pt, kInk, TextAlign::Center);
        d.text({card.x, card.y + card.h * 0.28f, card.w, 30 * pt}, title(s.format), 24 * pt, kLight,
               TextAlign::Center);
        d.text({card.x, card.y + card.h * 0.50f, card.w, 16 * pt}, "Test ad " + s.unitId, 11 * pt, kDim,
               TextAlign::Center);
        // Read once, so the note and the button below agree within a frame even if the clock moves
        // on. Rounding up means the countdown never shows 0: with a delay of 3, 0.4 s in gives "3
        // s" and 2.1 s in gives "1 s".
        const double left = s.closeButton - shownFor();
        std::string note;
        if (left > 0) {
            // The wording follows the callback, not the format: an ad shown without a reward
            // callback reads as a plain one.
            note = (s.onReward ? "Reward in " : "Close in ") +
                   std::to_string(static_cast<int>(std::ceil(left))) + " s";
        } else {
            note =
                s.onReward ? "Reward earned: close the ad" : "Tap X (or press Enter) to return to the game";
        }
        d.text({card.x, card.y + card.h * 0.72f, card.w, 16 * pt}, note, 13 * pt, kLight, TextAlign::Center);
        if (left <= 0) {
            const Rect2D c = closeRect(net_, screen);
            d.rect(c, kLight);
            d.text(c, "X", c.h * 0.6f, kInk, TextAlign::Center);
        }
    }

    // A plain reference, since the network itself holds a share of this overlay; a shared pointer
    // back would keep both alive for good.
    Network& net_;
};

// Defined here because make_shared needs the full Overlay type, which the header only declares.
// The overlay just stores the reference while the network is still being built.
Network::Network(World& world) : ThreadedSystem(world), overlay_(std::make_shared<Overlay>(*this)) {
    world.system<UiSystem>().addOverlay(overlay_);
}

// Lets go of the ad while all the network's members still exist; if this was the last share, the
// ad's destructor runs at this point.
Network::~Network() {
    onScreen.reset();
}

}  // namespace kb::adnet
