#pragma once
// The daily reward panel: a claim that opens once every 24 hours of the local clock, its status text and
// countdown, and five day buttons of which the current day's turns green when a reward falls due. The
// next claim's moment is kept in the store as date-and-time text by DateTimeExtension.
#include <chrono>
#include <string>
#include <vector>

#include "engine/core/meta.hpp"
#include "engine/platform/clock.hpp"
#include "engine/ui/widgets.hpp"

namespace kb::game {

class DateTimeExtension {
public:
    using DateTime = LocalClock::time_point;
    // Stores `_date` under `Key` as the culture's date-and-time text.
    static void SaveDate(DateTime _date, const std::string& Key);
    // The stored moment under `key`, or now when there is none. Text that does not read back (damaged,
    // or written under another culture), a date the clock cannot count or one more than
    // kFurthestAhead ahead counts as now, so the reward falls due, with one error line.
    static DateTime GetSavedDate(const std::string& key);
    // A claim stores 24 hours ahead; a day more leaves room for a clock set back by hand.
    static constexpr std::chrono::hours kFurthestAhead{48};
};

class Timer24hrs : public Behaviour {
public:
    static void describe(Describer<Timer24hrs>& d);

    Ref<Label> txt_timer;
    Ref<Label> txt_timer1;
    Ref<Button> Claimbtn;
    std::vector<Ref<Button>> buttons;  // element d - 1 belongs to day count d (1 to 5)
    Ref<Label> highscoretext;

    void start() override;
    void update() override;

    // The claim button.
    void ClaimReward();
    // The daily check, then the countdown to the next claim, once a second.
    Sequence CheckTimer();

    // The day count the last daily check left (the stored "Rewardscore" read at start).
    float dayCount() const { return rewards; }

private:
    static Sequence checkTimer(Ref<Timer24hrs> self);

    float rewards = 0;
};

// The countdown's text of a remaining time: hours within the day, minutes and seconds, without
// leading zeros ("23:5:9"); whole days are not shown.
std::string countdownText(std::chrono::microseconds remaining);

}  // namespace kb::game
