#pragma once
// The ad network's published test unit ids. They stand in for empty configured ids, and for every id
// while the manager is in test mode. The app-open ad has two: the fill-in and the test-mode one differ.
namespace kb::game::testids {

inline constexpr const char* kBanner = "ca-app-pub-3940256099942544/6300978111";
inline constexpr const char* kInterstitial = "ca-app-pub-3940256099942544/1033173712";
inline constexpr const char* kRewardedInterstitial = "ca-app-pub-3940256099942544/5354046379";
inline constexpr const char* kRewardedVideo = "ca-app-pub-3940256099942544/5224354917";
inline constexpr const char* kAppOpenFillIn = "ca-app-pub-3940256099942544/3419835294";
inline constexpr const char* kAppOpenTestMode = "ca-app-pub-3940256099942544/9257395921";

}  // namespace kb::game::testids
