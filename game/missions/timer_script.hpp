#pragma once
// The level timer on a mission's HUD: counts game time upwards from TimeStart while the timers run and
// shows it as minutes and seconds. The engine-start press starts it (the player has the bus from then
// on); the level-complete sequence freezes it and the real driving time goes onto the level-complete
// panel (the HUD's count stops at its limit of 500 s; the driving time does not).
#include <string>

#include "engine/core/meta.hpp"
#include "engine/ui/widgets.hpp"

namespace kb::game {

class Gameplay003;

class Timer_Script : public Behaviour {
public:
    static void describe(Describer<Timer_Script>& d);

    float TimeStart = 0;         // elapsed seconds
    static bool timerIsRunning;  // one flag for every timer
    Ref<Label> timeText;         // where the time is shown
    Ref<Gameplay003> Manager;    // held only
    Ref<Label> finalTimeText;    // the level-complete panel's copy of the time, if any

    void start() override;
    void update() override;
    // "mm:ss", one second ahead of the count.
    void DisplayTime(float timeToDisplay);

    // Buttons and the level-complete sequence.
    void StartTimer();
    // Stops every timer in the world and writes each one's driving time onto its final label.
    static void freezeAll(World& w);
    // The scaled seconds the timer ran, to the nearest second, as "mm:ss" (minutes may pass 99).
    std::string drivingTime() const;

private:
    double drivenSeconds_ = 0;
};

}  // namespace kb::game
