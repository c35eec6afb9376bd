/*
 * Plays the part of an ad network inside the current world, answering loads after a set latency
 * with an ad or an error and keeping counters and log lines of what the game asked for. A
 * full-screen load is answered on the network's thread and posted to its queue, where the ad is
 * stamped and handed over. Showing runs through showAd and afterShow, closing through
 * closeFullScreen, and the single onScreen slot ties them together. Banners live in State objects
 * that the network only watches through weak pointers. Delayed callbacks look up the network
 * again, because the current world may have changed meanwhile.
 */
#include "packages/adnet/adnet.hpp"

#include <algorithm>
#include <cmath>

#include "engine/platform/input.hpp"
#include "engine/platform/log.hpp"
#include "packages/adnet/network.hpp"

namespace kb::adnet {

namespace {

void say(const std::string& text) {
    Log::info("adnet: " + text);
}

// A call into the network: one log line, and counted.
void called(const std::string& text) {
    say(text);
    // With no current world the line is still logged, but nothing is counted.
    if (Network* net = network()) ++net->stats.calls;
}

std::string adName(const FullScreenAd::State& s) {
    return std::string(name(s.format)) + " " + Log::printable(s.unitId);
}

// The kind's number indexes the table, so the names must stay in the order of Size::Kind. A 320 by
// 50 standard banner reads "standard 320x50", a smart one of height 50 "smart fullx50".
std::string sizeName(Size s) {
    static constexpr const char* kinds[] = {"standard", "medium-rectangle", "smart", "adaptive"};
    const std::string width = s.width == kFullWidth ? "full" : std::to_string(s.width);
    return std::string(kinds[static_cast<int>(s.kind)]) + " " + width + "x" + std::to_string(s.height);
}

// What a load gets, decided once its latency has passed.
std::optional<Error> loadAnswer(const Settings& s, const std::string& unitId) {
    // The first match wins: an empty id is an invalid request even when the settings also ask for
    // a network error, and a network error hides a missing fill.
    if (unitId.empty()) return Error{kInvalidRequest, "Invalid request: the ad unit id is empty."};
    if (s.loadError) return Error{kNetworkError, "Network error."};
    if (!s.fill) return Error{kNoFill, "No fill."};
    return std::nullopt;
}

std::string extrasText(const Request& r) {
    std::string out;
    for (const auto& [k, v] : r.extras) out += " " + Log::printable(k) + "=" + Log::printable(v);
    return out;
}

// Exactly one of the two arguments of done is filled: an ad, or an error with a null ad. With no
// network the call is logged and done is not called.
template <class Ad>
void loadFullScreen(FullScreenAd::Format format, std::string unitId, const Request& request,
                    LoadDone<Ad> done) {
    Network* net = network();
    auto state = std::make_shared<FullScreenAd::State>();
    state->format = format;
    state->unitId = std::move(unitId);
    called("load " + adName(*state) + extrasText(request));
    if (!net) return;
    ++net->stats.requests;
    // A copy, so that settings changed during the latency don't alter the answer to this load.
    const Settings s = settings();
    state->expiry = s.expiry;
    // The thread posts through this captured queue and so has no need of network(), which depends
    // on the current world.
    const auto queue = net->queue();
    // The answer is made on the network's thread and handed to the game on the main thread.
    net->onThread(s.latency, [queue, state, s, done = std::move(done)]() mutable {
        std::optional<Error> error = loadAnswer(s, state->unitId);
        // The ad exists before the game has it. Until delivered is set below, its destructor stays
        // silent, so an answer that finds no network is not reported as a dropped ad.
        std::shared_ptr<Ad> ad = error ? nullptr : std::make_shared<Ad>(state);
        queue->post([state, error, ad, done = std::move(done)] {
            Network* net = network();
            if (!net) return;
            if (error) {
                ++net->stats.loadsFailed;
                say("load failed " + adName(*state) + ": " + error->message);
                if (done) done(nullptr, error);
                return;
            }
            // These are set before done runs, because the handler may show or drop the ad at once,
            // and canShow and the destructor read them. Expiry counts from this moment, not from
            // the request.
            state->delivered = true;
            state->world = World::current();
            state->loadedAt = net->nowMicros();
            ++net->stats.loadsFilled;
            ++net->stats.adsDelivered;
            say("loaded " + adName(*state));
            if (done) done(ad, std::nullopt);
        });
    });
}

}  // namespace

std::string_view name(Position p) {
    static constexpr std::string_view names[] = {"top",         "bottom",       "top-left", "top-right",
                                                 "bottom-left", "bottom-right", "center"};
    // An enum can hold a number outside its named values, so the index is checked before it
    // reaches the table.
    const int i = static_cast<int>(p);
    return i >= 0 && i < 7 ? names[i] : "unknown";
}

std::string_view name(FullScreenAd::Format f) {
    switch (f) {
        case FullScreenAd::Format::Interstitial:
            return "interstitial";
        case FullScreenAd::Format::Rewarded:
            return "rewarded";
        case FullScreenAd::Format::RewardedInterstitial:
            return "rewarded-interstitial";
        case FullScreenAd::Format::AppOpen:
            return "app-open";
    }
    return "unknown";
}

Size standardBanner() {
    return {Size::Kind::Standard, 320, 50};
}
Size mediumRectangle() {
    return {Size::Kind::MediumRectangle, 300, 250};
}
Size smartBanner() {
    // The height is provisional: the BannerView constructor replaces it by what bannerHeight works
    // out for the screen.
    return {Size::Kind::Smart, kFullWidth, 50};
}
Size anchoredAdaptive(int width) {
    // A width of kFullWidth is allowed too; bannerHeight then reckons with the screen's width. The
    // 50 is replaced as for a smart banner.
    return {Size::Kind::Adaptive, width, 50};
}

// ---- the network of a world ----

Network* network() {
    World* w = World::current();
    if (!w) {
        Log::error("adnet: no world to work in");
        return nullptr;
    }
    return &w->system<Network>();
}

bool Network::expired(const FullScreenAd::State& s) const {
    // An expiry of 0 means the ad never expires. The limit itself counts as expired: with 60 s, an
    // ad loaded at 10 s is gone from 70 s on.
    return s.expiry > 0 && nowMicros() - s.loadedAt >= GameClock::toMicros(s.expiry);
}

// Returns the reason an interstitial may not show now, or an empty string when it may. The start
// of the session is checked before the gap, so only one reason is given.
std::string Network::interstitialCapped() const {
    const Settings& s = settings();
    const std::int64_t now = nowMicros();
    auto wait = [&](std::int64_t until, const char* what) {
        const double left = static_cast<double>(until - now) / 1e6;
        // Rounded up, so 12.3 s left reads as 13 and a cap still in force never claims 0 s to go.
        return std::string(what) + " (" + std::to_string(static_cast<int>(std::ceil(left))) + " s to go)";
    };
    if (s.interstitialStart > 0 && now < GameClock::toMicros(s.interstitialStart))
        return wait(GameClock::toMicros(s.interstitialStart), "frequency cap: too early in the session");
    // lastInterstitialAt is empty until the first interstitial shows, so that one faces no gap.
    // The gap runs from the moment of showing, not of closing.
    if (s.interstitialGap > 0 && lastInterstitialAt &&
        now - *lastInterstitialAt < GameClock::toMicros(s.interstitialGap))
        return wait(*lastInterstitialAt + GameClock::toMicros(s.interstitialGap),
                    "frequency cap: an interstitial was shown too recently");
    return {};
}

void Network::afterShow(const std::shared_ptr<FullScreenAd>& ad) {
    // The slot shares ownership, so the ad lives on while on screen even if the game lets go of
    // it.
    onScreen = ad;
    if (ad->format() == FullScreenAd::Format::Interstitial) lastInterstitialAt = nowMicros();
    ++stats.shows;
    stats.fullScreenOnScreen = 1;
    // One is the most there can be, since showAd refuses a second ad while the slot is taken.
    stats.maxFullScreenOnScreen = std::max(stats.maxFullScreenOnScreen, 1);
    raise(0, [ad] {
        say("impression " + adName(ad->state()));
        if (ad->onImpression) ad->onImpression();
    });
    // At 0 or below no timer is set, and the ad stays until closeFullScreen is called.
    const double after = settings().autoClose;
    if (after > 0) {
        // The player who closes the ad when no one is at the window.
        raise(after, [ad] {
            Network* net = network();
            // The timer closes only its own ad. With 10 s, if A shows at 0 and is closed at 4 and
            // B shows at 6, A's timer at 10 finds B and leaves it alone; B goes at 16.
            if (net && net->onScreen == ad) net->closeFullScreen();
        });
    }
}

void Network::closeFullScreen() {
    if (!onScreen) return;
    // The slot is emptied before the callbacks are raised, so onClosed can show the next ad
    // without being refused. The local pointer and the lambda keep the closed ad alive until then.
    std::shared_ptr<FullScreenAd> ad = std::move(onScreen);
    onScreen = nullptr;
    closedAt = nowMicros();
    stats.fullScreenOnScreen = 0;
    FullScreenAd::State& s = ad->state();
    // A rewarded ad watched until its close button came earns its reward.
    const bool earned = s.onReward && nowMicros() - s.shownAt >= GameClock::toMicros(s.closeButton);
    say("close " + adName(s));
    raise(0, [ad, earned] {
        FullScreenAd::State& s = ad->state();
        // The reward comes before onClosed, so a handler for closing can already tell whether one
        // was given.
        if (earned) {
            const Reward reward;
            say("reward " + adName(s) + " " + reward.type + " " +
                std::to_string(static_cast<int>(reward.amount)));
            s.onReward(reward);
        }
        say("closed " + adName(s));
        if (ad->onClosed) ad->onClosed();
    });
}

void initialize(std::function<void(const InitStatus&)> done) {
    called("initialize");
    Network* net = network();
    if (!net) return;
    // Counts the requests, while initialized below counts the answers; each call gets its own.
    ++net->stats.initializeCalls;
    net->raise(settings().latency, [done = std::move(done)] {
        Network* net = network();
        if (!net) return;
        ++net->stats.initialized;
        say("initialized");
        if (done) done(InitStatus{});
    });
}

Stats stats() {
    Network* net = network();
    return net ? net->stats : Stats{};
}

std::optional<OnScreen> fullScreenOnScreen() {
    Network* net = network();
    if (!net || !net->onScreen) return std::nullopt;
    const FullScreenAd::State& s = net->onScreen->state();
    return OnScreen{s.format, s.unitId, static_cast<double>(net->nowMicros() - s.shownAt) / 1e6};
}

bool closeFullScreen() {
    // False means there was nothing to close, which lets the caller tell whether its input was
    // used up.
    Network* net = network();
    if (!net || !net->onScreen) return false;
    net->closeFullScreen();
    return true;
}

std::vector<VisibleBanner> visibleBanners(float width, float height) {
    std::vector<VisibleBanner> out;
    Network* net = network();
    if (!net) return out;
    for (const auto& weak : net->banners) {
        auto b = weak.lock();
        // An expired entry is a banner already let go; the constructor clears those out later.
        if (!b || !b->visible) continue;
        VisibleBanner v{b->unitId, b->size, b->position};
        // The place is worked out anew for the given size, so it follows a resized window, while
        // the height in points stays as fixed at creation.
        placeBanner(*b, width, height, v.x, v.y, v.w, v.h);
        out.push_back(v);
    }
    return out;
}

std::optional<CloseButton> closeButton(float width, float height) {
    Network* net = network();
    if (!net || !net->onScreen) return std::nullopt;
    const FullScreenAd::State& s = net->onScreen->state();
    // The same limit that closeFullScreen uses for the reward, so an ad closed once its button is
    // there has earned it.
    if (net->nowMicros() - s.shownAt < GameClock::toMicros(s.closeButton)) return std::nullopt;
    CloseButton c;
    placeCloseButton(*net, width, height, c.x, c.y, c.w, c.h);
    return c;
}

// ---- banners ----

float pointSize(float width, float height) {
    // The shorter side counts as 360 points, and a point is never less than a pixel: 1080 by 1920
    // gives 3, while 320 by 480 would give 0.89 and is raised to 1.
    return std::max(1.0f, std::min(width, height) / 360.0f);
}

int bannerHeight(Size size, float widthPt, float heightPt) {
    switch (size.kind) {
        case Size::Kind::Standard:
        case Size::Kind::MediumRectangle:
            return size.height;
        case Size::Kind::Smart:
            // A phone on its side, 360 points high, gets 32; upright at 640 it gets 50; a screen
            // 1024 points high gets 90.
            return heightPt <= 400 ? 32 : (heightPt <= 720 ? 50 : 90);
        case Size::Kind::Adaptive: {
            // In proportion to the width, within 50 to 90 points and about a seventh of the screen.
            const float w = size.width == kFullWidth ? widthPt : static_cast<float>(size.width);
            // On 360 by 640 points the width gives 56.25, rounded to 56. On 640 by 360 it gives
            // 100, cut to 90 and then to 54 by the height. The inner 50 keeps very low screens
            // from going under the minimum.
            const float h = std::clamp(w * 50.0f / 320.0f, 50.0f, 90.0f);
            return static_cast<int>(std::lround(std::min(h, std::max(50.0f, heightPt * 0.15f))));
        }
    }
    return size.height;
}

void placeBanner(const BannerView::State& b, float width, float height, float& x, float& y, float& w,
                 float& h) {
    // Sizes come in points and leave in pixels, measured from the top left corner with y growing
    // downwards.
    const float pt = pointSize(width, height);
    w = b.size.width == kFullWidth ? width : std::min(width, static_cast<float>(b.size.width) * pt);
    h = std::min(height, static_cast<float>(b.size.height) * pt);
    // A corner banner takes at most half of its edge, so the two corners of an edge never overlap
    // (two 320-point banners on a phone held upright would): it is drawn smaller, in proportion.
    const bool corner = b.position == Position::TopLeft || b.position == Position::TopRight ||
                        b.position == Position::BottomLeft || b.position == Position::BottomRight;
    if (corner && w > width / 2) {
        // The height must be scaled first, while w still holds the old width. On 1080 by 1920 a
        // 320 by 50 banner is 960 by 150 pixels and becomes 540 by 84.
        h *= (width / 2) / w;
        w = width / 2;
    }
    const float left = 0, centre = (width - w) / 2, right = width - w;
    const float top = 0, middle = (height - h) / 2, bottom = height - h;
    switch (b.position) {
        case Position::Top:
            x = centre, y = top;
            break;
        case Position::Bottom:
            x = centre, y = bottom;
            break;
        case Position::TopLeft:
            x = left, y = top;
            break;
        case Position::TopRight:
            x = right, y = top;
            break;
        case Position::BottomLeft:
            x = left, y = bottom;
            break;
        case Position::BottomRight:
            x = right, y = bottom;
            break;
        case Position::Center:
            x = centre, y = middle;
            break;
    }
}

BannerView::BannerView(std::string unitId, Size size, Position position) : state_(std::make_shared<State>()) {
    // A plain pointer back to the view for its callbacks; the destructor clears it.
    state_->owner = this;
    state_->unitId = std::move(unitId);
    state_->position = position;
    const glm::vec2 screen(Input::screenSize());
    const float pt = pointSize(screen.x, screen.y);
    // The screen is turned into points first, as bannerHeight expects. This has to come before the
    // size is stored, because the stored height is the one drawn.
    size.height = bannerHeight(size, screen.x / pt, screen.y / pt);
    state_->size = size;
    called("create banner " + Log::printable(state_->unitId) + " " + sizeName(size) + " " +
           std::string(name(position)));
    if (Network* net = network()) {
        ++net->stats.bannersCreated;
        // Sweeping here keeps the list from growing as banners come and go. The entries are weak,
        // so the network doesn't keep a banner alive.
        std::erase_if(net->banners, [](const std::weak_ptr<State>& w) { return w.expired(); });
        net->banners.push_back(state_);
    }
}

BannerView::~BannerView() {
    // A load answer may hold the state at this moment; with no owner it skips the callbacks.
    state_->owner = nullptr;
}

void BannerView::load(const Request& request) {
    called("load banner " + Log::printable(state_->unitId) + extrasText(request));
    Network* net = network();
    // A destroyed banner still has its call logged, but makes no request.
    if (!net || state_->destroyed) return;
    ++net->stats.requests;
    const Settings s = settings();
    // Weak, so a pending load doesn't keep a banner that was let go.
    std::weak_ptr<State> weak = state_;
    net->raise(s.latency, [weak, s] {
        auto b = weak.lock();
        Network* net = network();
        if (!b || b->destroyed || !net) return;  // a view let go or destroyed hears nothing more
        if (auto error = loadAnswer(s, b->unitId)) {
            ++net->stats.loadsFailed;
            b->loaded = false;
            // A failed reload also takes down a banner that was showing from an earlier load.
            b->visible = false;
            say("load failed banner " + Log::printable(b->unitId) + ": " + error->message);
            if (b->owner && b->owner->onLoadFailed) b->owner->onLoadFailed(*error);
            return;
        }
        ++net->stats.loadsFilled;
        b->loaded = true;
        b->visible = !b->hiddenByCall;  // a loaded banner shows itself unless it was hidden
        say("loaded banner " + Log::printable(b->unitId));
        if (b->owner && b->owner->onLoaded) b->owner->onLoaded();
    });
}

void BannerView::show() {
    called("show banner " + Log::printable(state_->unitId));
    if (state_->destroyed) return;
    state_->hiddenByCall = false;
    // Before a load has succeeded this only lifts an earlier hide(); the banner then appears when
    // the load is answered.
    state_->visible = state_->loaded;
}

void BannerView::hide() {
    called("hide banner " + Log::printable(state_->unitId));
    // Remembered apart from visible, so a load that finishes later leaves the banner hidden until
    // show() is called.
    state_->hiddenByCall = true;
    state_->visible = false;
}

void BannerView::destroy() {
    called("destroy banner " + Log::printable(state_->unitId));
    // Only the first call counts, so bannersDestroyed can be held against bannersCreated.
    if (state_->destroyed) return;
    state_->destroyed = true;
    state_->visible = false;
    if (Network* net = network()) ++net->stats.bannersDestroyed;
}

const std::string& BannerView::unitId() const {
    return state_->unitId;
}
Size BannerView::size() const {
    return state_->size;
}
Position BannerView::position() const {
    return state_->position;
}
bool BannerView::visible() const {
    return state_->visible;
}
bool BannerView::destroyed() const {
    return state_->destroyed;
}

// ---- full-screen ads ----

FullScreenAd::FullScreenAd(std::shared_ptr<State> state) : state_(std::move(state)) {}

// Silent for an ad never handed to the game, already destroyed, or belonging to a world that is no
// longer current. The stored world is only compared, never followed, so it may be gone by now.
FullScreenAd::~FullScreenAd() {
    // Letting go of an ad without destroying it leaks it in a real network: counted and reported.
    if (!state_->delivered || state_->destroyed || World::current() != state_->world) return;
    World* w = World::current();
    // Only looks for a network already there and accepts that there is none.
    Network* net = w ? w->findSystem<Network>() : nullptr;
    if (!net) return;
    ++net->stats.droppedUndestroyed;
    Log::warn("adnet: " + adName(*state_) + " let go without being destroyed");
}

// Looks at the ad alone: a yes can still end in a refusal when another ad is on screen or the
// frequency cap holds. The question itself counts as a call.
bool FullScreenAd::canShow() const {
    Network* net = network();
    const bool can =
        net && state_->delivered && !state_->destroyed && !state_->used && !net->expired(*state_);
    called("can-show " + adName(*state_) + (can ? ": yes" : ": no"));
    return can;
}

void FullScreenAd::destroy() {
    called("destroy " + adName(*state_));
    Network* net = network();
    // Unlike a banner, a second destroy is counted and warned about, and the ad is left unchanged.
    if (state_->destroyed) {
        if (net) ++net->stats.destroyedTwice;
        Log::warn("adnet: " + adName(*state_) + " destroyed twice");
        return;
    }
    state_->destroyed = true;
    // Undelivered ads are left out, so adsDestroyed can be compared with adsDelivered.
    if (net && state_->delivered) ++net->stats.adsDestroyed;
}

FullScreenAd::Format FullScreenAd::format() const {
    return state_->format;
}
const std::string& FullScreenAd::unitId() const {
    return state_->unitId;
}
bool FullScreenAd::destroyed() const {
    return state_->destroyed;
}

// Ends in one of three ways: refused, which leaves the ad usable and calls nothing back; failed,
// which uses it up and raises onShowFailed; or shown, through afterShow.
void FullScreenAd::showAd(std::function<void(const Reward&)> onReward) {
    called("show " + adName(*state_));
    Network* net = network();
    if (!net) return;
    if (net->onScreen) {
        // Never one full-screen ad over another: this show shows nothing and the ad stays as it was.
        ++net->stats.refusedShows;
        say("show refused " + adName(*state_) + ": " + adName(net->onScreen->state()) + " is on screen");
        return;
    }
    // The cap is asked only about an ad that is otherwise fit to show, so a spent, destroyed or
    // expired one goes on to its proper error below.
    if (state_->format == Format::Interstitial && !state_->destroyed && !state_->used &&
        !net->expired(*state_)) {
        // The publisher's frequency cap: the same kind of refusal, and the ad may still show later.
        if (std::string why = net->interstitialCapped(); !why.empty()) {
            ++net->stats.cappedShows;
            say("show refused " + adName(*state_) + ": " + why);
            return;
        }
    }
    // The order picks the message: an ad both shown and destroyed is reported as destroyed.
    std::optional<Error> error;
    if (state_->destroyed) {
        error = Error{kDestroyed, "The ad was destroyed."};
    } else if (state_->used) {
        error = Error{kAlreadyShown, "The ad has already been shown."};
    } else if (net->expired(*state_)) {
        error = Error{kExpired, "The ad has expired."};
    } else if (settings().showError) {
        error = Error{kShowFailed, "The ad failed to show."};
    }
    // Set for failures too, so a show that failed can't be tried again with the same ad; the next
    // try reports it as already shown.
    state_->used = true;
    // Works only for an ad owned by a shared_ptr, as loadFullScreen makes it. The callback holds
    // this pointer, so the ad outlives the wait.
    std::shared_ptr<FullScreenAd> self = shared_from_this();
    if (error) {
        net->raise(0, [self, e = *error] {
            say("show failed " + adName(self->state()) + ": " + e.message);
            if (self->onShowFailed) self->onShowFailed(e);
        });
        return;
    }
    // All three must be in place before the ad takes the screen, since closing and the close
    // button read them. The delay is copied, so a later change of settings doesn't move the button
    // of an ad already showing.
    state_->shownAt = net->nowMicros();
    state_->closeButton = settings().closeButton;
    state_->onReward = std::move(onReward);
    net->afterShow(self);
}

void InterstitialAd::load(std::string unitId, const Request& request, LoadDone<InterstitialAd> done) {
    // Only this format is subject to the frequency cap and restarts its gap.
    loadFullScreen<InterstitialAd>(Format::Interstitial, std::move(unitId), request, std::move(done));
}
void InterstitialAd::show() {
    // The empty handler tells closeFullScreen that there is no reward to give.
    showAd({});
}
void RewardedAd::load(std::string unitId, const Request& request, LoadDone<RewardedAd> done) {
    loadFullScreen<RewardedAd>(Format::Rewarded, std::move(unitId), request, std::move(done));
}
void RewardedAd::show(std::function<void(const Reward&)> onReward) {
    // A missing handler becomes one that does nothing, because a filled onReward is what marks the
    // ad as rewarded; the reward is then still logged.
    showAd(onReward ? std::move(onReward) : [](const Reward&) {});
}
void RewardedInterstitialAd::load(std::string unitId, const Request& request,
                                  LoadDone<RewardedInterstitialAd> done) {
    loadFullScreen<RewardedInterstitialAd>(Format::RewardedInterstitial, std::move(unitId), request,
                                           std::move(done));
}
void RewardedInterstitialAd::show(std::function<void(const Reward&)> onReward) {
    showAd(onReward ? std::move(onReward) : [](const Reward&) {});
}
void AppOpenAd::load(std::string unitId, const Request& request, LoadDone<AppOpenAd> done) {
    loadFullScreen<AppOpenAd>(Format::AppOpen, std::move(unitId), request, std::move(done));
}
void AppOpenAd::show() {
    // No reward here either, and the interstitial cap doesn't apply to this format.
    showAd({});
}

}  // namespace kb::adnet
