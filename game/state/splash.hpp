#pragma once
// The start scene's splash screen: shows for five seconds, then hands over to the main menu.
#include "engine/core/meta.hpp"

namespace kb::game {

class splash : public Behaviour {
public:
    static void describe(Describer<splash>& d);
    void start() override;

    // Waits 5 s, then loads "MainMenu".
    Sequence Load();

private:
    static Sequence load(Ref<splash> self);
};

}  // namespace kb::game
