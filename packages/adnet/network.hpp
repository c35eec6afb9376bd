#pragma once
// Inside the simulated ad network: the system of one world that holds its state, its thread and the
// layer that draws its ads. Everything here is touched on the main thread only; the network's
// thread makes the answers of loads and raises the events, and hands them over through the queue.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/threaded_system.hpp"
#include "packages/adnet/adnet.hpp"

namespace kb::adnet {

struct BannerView::State {
    BannerView* owner = nullptr;  // null once the view object is gone
    std::string unitId;
    Size size;
    Position position = Position::Top;
    bool loaded = false;
    bool hiddenByCall = false;  // hide() ran: a load does not bring it back
    bool visible = false;
    bool destroyed = false;
};

struct FullScreenAd::State {
    Format format = Format::Interstitial;
    std::string unitId;
    std::int64_t loadedAt = 0;
    double expiry = 0;
    bool delivered = false;        // handed to the game by its load's completion
    const World* world = nullptr;  // whose network delivered it
    bool destroyed = false;
    bool used = false;  // shown, or a show failed
    std::int64_t shownAt = 0;
    double closeButton = 0;
    std::function<void(const Reward&)> onReward;
};

class Overlay;

class Network : public ThreadedSystem {
public:
    explicit Network(World& world);
    ~Network() override;

    Stats stats;
    std::vector<std::weak_ptr<BannerView::State>> banners;  // in the order made
    std::shared_ptr<FullScreenAd> onScreen;
    std::optional<std::int64_t> lastInterstitialAt;  // when the last interstitial went on screen
    std::optional<std::int64_t> closedAt;            // when the last full-screen ad closed

    // Why the frequency cap keeps an interstitial off the screen now, or empty when it does not.
    std::string interstitialCapped() const;

    bool expired(const FullScreenAd::State& s) const;
    // Takes the full-screen ad off the screen as its close button does, and raises its events.
    void closeFullScreen();
    void afterShow(const std::shared_ptr<FullScreenAd>& ad);

private:
    std::shared_ptr<Overlay> overlay_;
};

// The network of the current world; null (with an error logged) when there is none.
Network* network();

// Banner rectangles in window pixels.
float pointSize(float width, float height);
int bannerHeight(Size size, float widthPt, float heightPt);
// The full-screen ad's close button in window pixels, clear of the banners along the top.
void placeCloseButton(const Network& net, float width, float height, float& x, float& y, float& w, float& h);
void placeBanner(const BannerView::State& b, float width, float height, float& x, float& y, float& w,
                 float& h);

}  // namespace kb::adnet
