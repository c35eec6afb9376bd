/*
 * Keeps two counts per timer: TimeStart, which drives the HUD text and stops at the cap, and
 * drivenSeconds_, which feeds the final label. Both advance in update() only while the shared flag
 * is set. StartTimer sets that flag; start() and freezeAll clear it.
 */
#include "game/missions/timer_script.hpp"

#include <cmath>
#include <cstdio>

#include "engine/core/world.hpp"
#include "game/missions/gameplay003.hpp"

namespace kb::game {

bool Timer_Script::timerIsRunning = false;

namespace {
constexpr float kTimerCap = 500;  // seconds: the count stops at the first value at or past it
}

void Timer_Script::describe(Describer<Timer_Script>& d) {
    d.field("TimeStart", &Timer_Script::TimeStart);
    d.field("timeText", &Timer_Script::timeText);
    d.field("Manager", &Timer_Script::Manager);
    d.field("finalTimeText", &Timer_Script::finalTimeText);
    d.operation("StartTimer", &Timer_Script::StartTimer);
}

void Timer_Script::start() {
    // The flag is static and outlives the object, so it must be cleared here or a new timer could
    // start out running.
    timerIsRunning = false;
}

void Timer_Script::update() {
    if (!timerIsRunning) return;
    // The driving time goes on past the HUD's limit, for the level-complete panel.
    drivenSeconds_ += world()->clock().deltaTime();
    // The last step may pass the cap: 499.99 + 0.02 gives 500.01, shown as "08:21", and then the
    // text stays.
    if (!(TimeStart < kTimerCap)) return;
    TimeStart += static_cast<float>(world()->clock().deltaTime());
    DisplayTime(TimeStart);
}

std::string Timer_Script::drivingTime() const {
    // Rounding before the split keeps the seconds below 60: 119.6 becomes 120 and reads "02:00".
    const long whole = std::lround(drivenSeconds_);
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld", whole / 60, whole % 60);
    return text;
}

void Timer_Script::DisplayTime(float timeToDisplay) {
    const float t = timeToDisplay + 1;
    // Floored because "%02.0f" rounds: a count of 58.7 gives t = 59.7, which must read "00:59".
    const double minutes = std::floor(t / 60);
    const double seconds = std::floor(std::fmod(t, 60.0f));
    char text[32];
    std::snprintf(text, sizeof text, "%02.0f:%02.0f", minutes, seconds);
    timeText->setText(text);
}

void Timer_Script::StartTimer() {
    timerIsRunning = true;
}

void Timer_Script::freezeAll(World& w) {
    timerIsRunning = false;
    for (Timer_Script* t : w.componentsOf<Timer_Script>())
        if (t->finalTimeText) t->finalTimeText->setText(t->drivingTime());
}

}  // namespace kb::game
