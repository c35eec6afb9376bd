#include "packages/adnet/adnet.hpp"

#include "engine/platform/log.hpp"

namespace kb::adnet {

// Stand-in bodies: the network is still to come.
struct BannerView::State {
    std::string unitId;
    Size size;
    Position position;
};
struct FullScreenAd::State {
    Format format = Format::Interstitial;
    std::string unitId;
};

std::string_view name(Position p) {
    static constexpr std::string_view names[] = {"top",         "bottom",       "top-left", "top-right",
                                                 "bottom-left", "bottom-right", "center"};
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
    return {Size::Kind::Smart, kFullWidth, 50};
}
Size anchoredAdaptive(int width) {
    return {Size::Kind::Adaptive, width, 50};
}

void initialize(std::function<void(const InitStatus&)>) {
    Log::info("adnet: initialize");
}

BannerView::BannerView(std::string unitId, Size size, Position position)
    : state_(std::make_shared<State>(State{std::move(unitId), size, position})) {}
BannerView::~BannerView() = default;
void BannerView::load(const Request&) {}
void BannerView::show() {}
void BannerView::hide() {}
void BannerView::destroy() {}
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
    return false;
}
bool BannerView::destroyed() const {
    return false;
}

FullScreenAd::FullScreenAd(std::shared_ptr<State> state) : state_(std::move(state)) {}
FullScreenAd::~FullScreenAd() = default;
bool FullScreenAd::canShow() const {
    return false;
}
void FullScreenAd::destroy() {}
FullScreenAd::Format FullScreenAd::format() const {
    return state_->format;
}
const std::string& FullScreenAd::unitId() const {
    return state_->unitId;
}
bool FullScreenAd::destroyed() const {
    return false;
}
void FullScreenAd::showAd(std::function<void(const Reward&)>) {}

void InterstitialAd::load(std::string, const Request&, LoadDone<InterstitialAd>) {}
void InterstitialAd::show() {
    showAd({});
}
void RewardedAd::load(std::string, const Request&, LoadDone<RewardedAd>) {}
void RewardedAd::show(std::function<void(const Reward&)> onReward) {
    showAd(std::move(onReward));
}
void RewardedInterstitialAd::load(std::string, const Request&, LoadDone<RewardedInterstitialAd>) {}
void RewardedInterstitialAd::show(std::function<void(const Reward&)> onReward) {
    showAd(std::move(onReward));
}
void AppOpenAd::load(std::string, const Request&, LoadDone<AppOpenAd>) {}
void AppOpenAd::show() {
    showAd({});
}

Stats stats() {
    return {};
}
std::optional<OnScreen> fullScreenOnScreen() {
    return std::nullopt;
}
bool closeFullScreen() {
    return false;
}
std::vector<VisibleBanner> visibleBanners(float, float) {
    return {};
}

namespace {
Settings g_settings;
}
const Settings& settings() {
    return g_settings;
}
void setSettings(const Settings& s) {
    g_settings = s;
}
std::optional<std::string> parseSettings(std::string_view, Settings&) {
    return std::nullopt;
}
const char* settingsHelp() {
    return "";
}

}  // namespace kb::adnet
