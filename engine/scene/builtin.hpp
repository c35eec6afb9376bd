#pragma once
// Small behaviours of the engine's own that scene authors wire without game code: a switch that
// shows and hides its object (buttons call it to open and close panels), and a trigger counter for
// checking where trigger volumes fire.
#include "engine/core/meta.hpp"

namespace kb {

class Activator : public Behaviour {
public:
    static void describe(Describer<Activator>& d);
    void Show();
    void Hide();
    void Toggle();
    // Shows or hides the object after that many scaled seconds.
    void ShowIn(float seconds) { invoke("Show", seconds); }
    void HideIn(float seconds) { invoke("Hide", seconds); }
};

class TriggerCounter : public Behaviour {
public:
    static void describe(Describer<TriggerCounter>& d);
    void onTriggerBegin(Object& other) override;
    void onTriggerStay(Object&) override { ++stays; }
    void onTriggerEnd(Object&) override { ++ends; }

    int begins = 0;
    int stays = 0;
    int ends = 0;
    std::string lastOther;
};

void registerBuiltinTypes();

}  // namespace kb
