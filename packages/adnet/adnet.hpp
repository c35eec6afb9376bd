#pragma once
// The simulated ad network: initialisation, banner views, and interstitial, rewarded, rewarded
// interstitial and app-open ads. Nothing is random: fill, latency, errors and expiry come from
// Settings (the --adnet option). The network works on a thread of its own; every completion and event
// reaches the game through the world's main-thread queue, between frames. Its seconds are unscaled
// game seconds: a game paused by its time scale still loads ads, a paused application does not.
// Each call and each event writes one information log line ("adnet: load interstitial <unit id>").
//
// Calls act on the network of the current world (World::current()); without a world they log an
// error and do nothing.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packages/adnet/settings.hpp"

namespace kb::adnet {

struct Error {
    int code = 0;
    std::string message;
};
// Load error codes.
inline constexpr int kInternalError = 0;
inline constexpr int kInvalidRequest = 1;  // an empty unit id
inline constexpr int kNetworkError = 2;
inline constexpr int kNoFill = 3;
// Show error codes (full-screen content failed).
inline constexpr int kShowFailed = 10;
inline constexpr int kAlreadyShown = 11;
inline constexpr int kExpired = 12;
inline constexpr int kDestroyed = 13;

// One ad request; a new one has no extras.
struct Request {
    std::map<std::string, std::string> extras;
};

// The numbers are the network's own.
enum class Position : int {
    Top = 0,
    Bottom = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Center = 6
};
std::string_view name(Position p);  // "top", "top-left", ...

// A banner size in density-independent points (a phone screen is about 360 wide in portrait).
struct Size {
    enum class Kind { Standard, MediumRectangle, Smart, Adaptive };
    Kind kind = Kind::Standard;
    int width = 320;  // kFullWidth: as wide as the screen
    int height = 50;  // for Smart and Adaptive, worked out from the screen when the view is made
    bool operator==(const Size&) const = default;
};
inline constexpr int kFullWidth = -1;
Size standardBanner();   // 320 x 50
Size mediumRectangle();  // 300 x 250
Size smartBanner();      // full width, 50 high (90 on wide screens)
// Anchored adaptive size for the current orientation: `width` points wide (or kFullWidth).
Size anchoredAdaptive(int width);

// Starts the network; `done` runs once, when it is ready.
struct InitStatus {
    bool ready = true;
};
void initialize(std::function<void(const InitStatus&)> done);

// A banner at one position. Made invisible; a loaded banner shows itself.
class BannerView {
public:
    BannerView(std::string unitId, Size size, Position position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    void load(const Request& request);
    void show();
    void hide();
    void destroy();  // takes it off the screen for good; later calls do nothing

    // Raised once per load, on the main thread.
    std::function<void()> onLoaded;
    std::function<void(const Error&)> onLoadFailed;

    const std::string& unitId() const;
    Size size() const;  // as made, with the height worked out
    Position position() const;
    bool visible() const;
    bool destroyed() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// Played after a rewarded ad was watched to its end; the game may ignore it.
struct Reward {
    std::string type = "coins";
    double amount = 10;
};

// What the full-screen formats share. An ad shows once; after that, after expiry or after destroy,
// canShow() is false. A show while another full-screen ad is on screen shows nothing, and so does an
// interstitial show that the frequency cap stops (Settings: cap, capstart). Its close button comes
// after Settings::closeButton; then Enter or Escape (a controller's A or B) close it too.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
public:
    enum class Format { Interstitial, Rewarded, RewardedInterstitial, AppOpen };
    virtual ~FullScreenAd();
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;

    bool canShow() const;
    void destroy();  // releases it; later calls do nothing

    // Raised on the main thread by a shown ad.
    std::function<void()> onImpression;
    std::function<void()> onClosed;
    std::function<void(const Error&)> onShowFailed;

    Format format() const;
    const std::string& unitId() const;
    bool destroyed() const;

    // Inside the network.
    struct State;
    State& state() const { return *state_; }

protected:
    explicit FullScreenAd(std::shared_ptr<State> state);
    void showAd(std::function<void(const Reward&)> onReward);
    std::shared_ptr<State> state_;
};
std::string_view name(FullScreenAd::Format f);  // "interstitial", "rewarded", ...

// A load gives an ad, or none and an error; its completion runs once, on the main thread.
template <class Ad>
using LoadDone = std::function<void(std::shared_ptr<Ad> ad, std::optional<Error> error)>;

class InterstitialAd : public FullScreenAd {
public:
    static void load(std::string unitId, const Request& request, LoadDone<InterstitialAd> done);
    void show();
    explicit InterstitialAd(std::shared_ptr<State> s) : FullScreenAd(std::move(s)) {}
};

class RewardedAd : public FullScreenAd {
public:
    static void load(std::string unitId, const Request& request, LoadDone<RewardedAd> done);
    void show(std::function<void(const Reward&)> onReward);
    explicit RewardedAd(std::shared_ptr<State> s) : FullScreenAd(std::move(s)) {}
};

class RewardedInterstitialAd : public FullScreenAd {
public:
    static void load(std::string unitId, const Request& request, LoadDone<RewardedInterstitialAd> done);
    void show(std::function<void(const Reward&)> onReward);
    explicit RewardedInterstitialAd(std::shared_ptr<State> s) : FullScreenAd(std::move(s)) {}
};

class AppOpenAd : public FullScreenAd {
public:
    static void load(std::string unitId, const Request& request, LoadDone<AppOpenAd> done);
    void show();
    explicit AppOpenAd(std::shared_ptr<State> s) : FullScreenAd(std::move(s)) {}
};

// ---- for tests, checks and the drawing ----

// What the network of the current world has seen since it was made.
struct Stats {
    int calls = 0;  // every call into the network (loads, shows, can-show, banner calls, destroys...)
    int initializeCalls = 0;
    int initialized = 0;  // completions delivered
    int requests = 0;     // loads of every kind, banners included
    int loadsFilled = 0;  // completions (or banner events) with an ad
    int loadsFailed = 0;
    int adsDelivered = 0;        // full-screen ads handed to the game by a completion
    int adsDestroyed = 0;        // full-screen ads destroyed (once each)
    int destroyedTwice = 0;      // destroy calls on an ad already destroyed
    int droppedUndestroyed = 0;  // delivered full-screen ads the game let go without destroying
    int shows = 0;               // full-screen ads that went on screen
    int refusedShows = 0;        // shows refused because another full-screen ad was on screen
    int cappedShows = 0;         // interstitial shows refused by the frequency cap
    int fullScreenOnScreen = 0;
    int maxFullScreenOnScreen = 0;
    int bannersCreated = 0;
    int bannersDestroyed = 0;
};
Stats stats();

// The full-screen ad on screen, if any: its format and unit id.
struct OnScreen {
    FullScreenAd::Format format;
    std::string unitId;
    double shownFor = 0;  // seconds
};
std::optional<OnScreen> fullScreenOnScreen();
// Closes the full-screen ad on screen as its close button does. False when none is on screen.
bool closeFullScreen();
// Banners on screen with their rectangles in pixels of a window `width` x `height` pixels (a point is
// the window's shorter side / 360 pixels), in the order they were made.
struct VisibleBanner {
    std::string unitId;
    Size size;
    Position position;
    float x = 0, y = 0, w = 0, h = 0;
};
std::vector<VisibleBanner> visibleBanners(float width, float height);
// The close button of the full-screen ad on screen, in pixels of such a window, once it is shown.
struct CloseButton {
    float x = 0, y = 0, w = 0, h = 0;
};
std::optional<CloseButton> closeButton(float width, float height);

}  // namespace kb::adnet
