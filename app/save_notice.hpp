#pragma once
// Tells the player that progress cannot be saved: a small banner near the top of the window for a few
// seconds, over whatever screen is up (scene loads do not end it), once each time the store stops
// saving. Headless, the store's error line says it.
#include "engine/store/prefs.hpp"

namespace kb {
class Draw2D;
}

namespace kb::app {

class SaveNotice {
public:
    static constexpr double kShownSeconds = 6;
    static constexpr const char* kText =
        "Your progress cannot be saved right now: it is kept and saved when it can be.";

    // Follows the store's status; `seconds` of real time have passed since the last call.
    void update(PrefsStatus status, double seconds);
    bool shown() const { return left_ > 0; }
    void draw(Draw2D& d) const;

private:
    double left_ = 0;
    bool told_ = false;  // since the store last saved
};

}  // namespace kb::app
