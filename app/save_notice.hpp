#pragma once
// Tells the player that progress cannot be saved: a small banner near the top of the window for a few
// seconds, over whatever screen is up (scene loads do not end it), once each time the store stops
// saving, and another when it saves again. Headless, the store's log lines say it.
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
    static constexpr const char* kSavedText = "Your progress is saved again.";

    // Follows the store's status; `seconds` of real time have passed since the last call.
    void update(PrefsStatus status, double seconds);
    bool shown() const { return left_ > 0; }
    // What the banner says while shown.
    const char* text() const { return text_; }
    void draw(Draw2D& d) const;

private:
    double left_ = 0;
    bool told_ = false;  // since the store last saved
    const char* text_ = kText;
};

}  // namespace kb::app
