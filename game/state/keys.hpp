#pragma once
// The keys the game keeps in the preferences store, each with its name, type and the value an
// absent key reads as, and typed accessors over kb::Prefs::get(). Every read and write of the game goes
// through these, so a key is never read with another type than the one it is written with.
#include <limits>
#include <string>
#include <string_view>

namespace kb {
class PrefsStore;
}

namespace kb::game {

struct IntKey {
    const char* name;
    int absent;
    // A stored value outside least..most reads as the nearer end (reported once per value), and a
    // write outside it stores that end.
    int least = std::numeric_limits<int>::min();
    int most = std::numeric_limits<int>::max();
    int get() const;
    void set(int value) const;
    bool exists() const;
};

struct FloatKey {
    const char* name;
    float absent;
    float get() const;
    void set(float value) const;
    bool exists() const;
};

struct TextKey {
    const char* name;
    const char* absent;
    std::string get() const;
    void set(std::string_view value) const;
    bool exists() const;
};

namespace keys {

// Cash balance; + 1000 per completed level, - the price of a hired driver. Never negative.
inline constexpr IntKey TotalCash{"TotalCash", 0, 0};
// City progress: the furthest unlocked city level (counted from 0).
inline constexpr int kLevelsPerCampaign = 10;
inline constexpr IntKey Level{"Level", 0, 0, kLevelsPerCampaign};
// Snow progress, as "Level" for the snow campaign.
inline constexpr IntKey Snow{"Snow", 0, 0, kLevelsPerCampaign};
// The chosen bus livery, 0 to 6.
inline constexpr IntKey counter{"counter", 0, 0, 6};
// Music and effects volume, 0 to 1.
inline constexpr FloatKey Music{"Music", 0.0f};
inline constexpr FloatKey Sound{"Sound", 0.0f};
// The driver's name and company as typed on the profile screen.
inline constexpr TextKey name{"name", ""};
inline constexpr TextKey Company{"Company", ""};
// The selected driver: the index of the last driver hired.
inline constexpr int kDrivers = 5;
inline constexpr IntKey prof{"prof", 0, 0, kDrivers - 1};
// A profile picture choice counted from 1 (1 to 5); nothing in the game writes it.
inline constexpr IntKey p{"p", 0};
// 1 once the player has passed the profile's welcome step.
inline constexpr IntKey FirstTime{"FirstTime", 0};
// Daily reward: the mark flag (1.0 until the reward screen has marked the day) and the day count.
inline constexpr FloatKey Rewards{"Rewards", 0.0f};
inline constexpr FloatKey Rewardscore{"Rewardscore", 0.0f};
// When the next daily reward may be claimed, as local date-and-time text; absent means due now.
inline constexpr TextKey SavedDate{"SavedDate", ""};
// 1 when the player last chose fullscreen (F11, Alt+Enter, --fullscreen), 0 for a window.
inline constexpr IntKey Fullscreen{"Fullscreen", 0};
// The language the player chose ("de", "pt_BR"; "en" for English); absent or empty: the locale's.
inline constexpr TextKey Language{"Language", ""};

// The player's choices beside those, kept so that no start puts a default back over them; absent
// until first chosen (game/state/player_settings.hpp applies them).
// The control scheme: buttons 0, tilt 1, steering wheel 2, joystick 3.
inline constexpr IntKey Scheme{"Scheme", 0, 0};
// The steering sensitivity as the slider set it.
inline constexpr FloatKey Sensitivity{"Sensitivity", 0.0f};
// Graphics quality 0 to 2.
inline constexpr IntKey Quality{"Quality", 0, 0};
// The profile's country flag and company logo, as the indexes of their buttons.
inline constexpr IntKey Flag{"Flag", 0, 0};
inline constexpr IntKey Logo{"Logo", 0, 0};

// How the progress keys reach the file after a time the store could not save (when the file could
// not even be read, the session started from nothing): "Level" and "Snow" keep the further of the file's
// and the session's progress, "TotalCash" gets the session's earnings and spending on top of the
// file's balance, never below 0, and "Rewardscore" the days the session counted on top of the file's.
void keepProgress(PrefsStore& store);

}  // namespace keys
}  // namespace kb::game
