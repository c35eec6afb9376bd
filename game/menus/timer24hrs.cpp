/*
 * Opens the daily claim by comparing the local clock with a moment kept as text in the store. The
 * check locks the button and counts down while that moment lies ahead; otherwise it opens the
 * button, raises the stored day count and sets the Rewards flag. update() picks up that flag,
 * colours the day's button and clears it. ClaimReward() stores a new moment and runs the check
 * again.
 */
#include "game/menus/timer24hrs.hpp"

#include "engine/platform/catalog.hpp"
#include "engine/platform/log.hpp"
#include "game/state/keys.hpp"

namespace kb::game {

using namespace std::chrono;

void DateTimeExtension::SaveDate(DateTime _date, const std::string& Key) {
    TextKey{Key.c_str(), ""}.set(formatGeneral(_date));
}

// A past date is returned as stored and makes the claim due just as now does. A date 48 hours
// ahead is still accepted; one 49 hours ahead is logged and replaced by now.
DateTimeExtension::DateTime DateTimeExtension::GetSavedDate(const std::string& key) {
    const TextKey stored{key.c_str(), ""};
    const DateTime now = LocalClock::now();
    if (!stored.exists()) return now;
    const std::string text = stored.get();
    DateTime saved;
    bool outside = false;
    std::string why;
    if (parseGeneral(text, saved, &outside)) {
        // A claim stores at most 24 hours ahead; a clock set back a little may add to that, but a
        // date days ahead would lock the reward for as long while the countdown shows under a day.
        if (LocalClock::span(now, saved) <= DateTimeExtension::kFurthestAhead) return saved;
        why = "lies more than " +
              std::to_string(duration_cast<hours>(DateTimeExtension::kFurthestAhead).count()) +
              " hours ahead of the clock (" + formatGeneral(now) + ")";
    } else if (outside) {
        why = "lies outside the dates the game counts (1900 to 2199)";
    } else {
        why = "is not a date and time of the pattern " + dateTimePattern();
    }
    Log::error("stored \"" + key + "\" \"" + Log::printable(text) + "\" " + why +
               "; the daily reward is due now");
    return now;
}

std::string countdownText(microseconds remaining) {
    // Each part keeps the sign of the whole and is cut towards zero, as a time span's parts are.
    const auto h = duration_cast<hours>(remaining).count() % 24;
    // The remainders drop what the larger part already holds: 90061 seconds are 25 h 1 min 1 s and
    // read "1:1:1".
    const auto m = duration_cast<minutes>(remaining).count() % 60;
    const auto s = duration_cast<seconds>(remaining).count() % 60;
    return std::to_string(h) + ":" + std::to_string(m) + ":" + std::to_string(s);
}

void Timer24hrs::describe(Describer<Timer24hrs>& d) {
    d.field("txt_timer", &Timer24hrs::txt_timer);
    d.field("txt_timer1", &Timer24hrs::txt_timer1);
    d.field("Claimbtn", &Timer24hrs::Claimbtn);
    d.field("buttons", &Timer24hrs::buttons);
    d.field("highscoretext", &Timer24hrs::highscoretext);
    d.operation("ClaimReward", &Timer24hrs::ClaimReward);
}

void Timer24hrs::start() {
    startSequence(CheckTimer());
    // Read after the check is started, so a count the check has already raised is not overwritten
    // with an older one.
    rewards = keys::Rewardscore.get();
}

void Timer24hrs::update() {
    if (keys::Rewards.get() != 1.0f) return;
    const int day = static_cast<int>(rewards);
    // The count is a float, so only whole values from 1 to 5 pick a button: 3 marks element 2,
    // while 2.5 or 6 marks none.
    if (static_cast<float>(day) == rewards && day >= 1 && day <= 5 &&
        static_cast<std::size_t>(day) <= buttons.size()) {
        Button* b = buttons[static_cast<std::size_t>(day - 1)].get();
        if (Image* image = b ? b->object()->getComponent<Image>() : nullptr)
            image->setColor({0, 1, 0, 1});
        else
            Log::error("Timer24hrs.buttons[" + std::to_string(day - 1) + "] has no image to mark");
    }
    // Cleared even when no button was marked; otherwise the search, and its error line, would
    // repeat every frame.
    keys::Rewards.set(0);
}

void Timer24hrs::ClaimReward() {
    // The new moment, 1440 minutes or 24 hours ahead, must be stored before the check restarts,
    // because the check reads it once at its beginning.
    DateTimeExtension::SaveDate(LocalClock::later(LocalClock::now(), minutes(1440)), "SavedDate");
    // A countdown still running holds the old moment and would write to the same label as the new
    // one.
    stopAllSequences();
    startSequence(CheckTimer());
}

Sequence Timer24hrs::CheckTimer() {
    return checkTimer(Ref<Timer24hrs>(this));
}

Sequence Timer24hrs::checkTimer(Ref<Timer24hrs> self) {
    const DateTimeExtension::DateTime SavedTime = DateTimeExtension::GetSavedDate("SavedDate");
    auto RemaningTime = LocalClock::span(LocalClock::now(), SavedTime);
    if (RemaningTime > microseconds::zero()) {
        self->txt_timer->setText(i18n::text("No Reward!!"));
        self->Claimbtn->setInteractable(false);
    } else {
        self->txt_timer->setText(i18n::text("Claim Your Reward!!"));
        self->Claimbtn->setInteractable(true);
        keys::Rewards.set(1);
        self->rewards = keys::Rewardscore.get() + 1;
        keys::Rewardscore.set(self->rewards);
    }
    co_await watch(self);  // the countdown ends with its screen
    while (RemaningTime > microseconds::zero()) {
        RemaningTime = LocalClock::span(LocalClock::now(), SavedTime);
        self->txt_timer1->setText(countdownText(RemaningTime));
        co_await wait(1);
    }
}

}  // namespace kb::game
