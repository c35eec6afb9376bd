#pragma once
// Sits on the music object (tagged "audio"): keeps one music object alive across every scene load.
#include "engine/core/meta.hpp"

namespace kb::game {

class DoNotDestroyMusic : public Behaviour {
public:
    static void describe(Describer<DoNotDestroyMusic>& d);

    // The single-music rule: when a scene brings a second music object, the first one the tag search
    // finds goes, and this object survives scene loads from now on.
    void onCreated() override;
};

}  // namespace kb::game
