#pragma once
// Spins a wheel of an intro bus: 10 degrees about its own X axis every frame while enabled. The intros
// stop the wheels by disabling it.
#include "engine/core/meta.hpp"

namespace kb::game {

class Rotate : public Behaviour {
public:
    static void describe(Describer<Rotate>& d);
    void update() override;
};

}  // namespace kb::game
