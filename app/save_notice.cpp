#include "app/save_notice.hpp"

#include <algorithm>

#include "engine/render/draw2d.hpp"

namespace kb::app {

void SaveNotice::update(PrefsStatus status, double seconds) {
    left_ = std::max(0.0, left_ - seconds);
    if (status == PrefsStatus::NotSaving && !told_) {
        told_ = true;
        text_ = kText;
        left_ = kShownSeconds;
    } else if (status != PrefsStatus::NotSaving && told_) {
        // Saving again: the player who was told it could not is told it can, and a later failure is news.
        told_ = false;
        text_ = kSavedText;
        left_ = kShownSeconds;
    }
}

void SaveNotice::draw(Draw2D& d) const {
    if (!shown()) return;
    const glm::vec2 screen = d.screenSize();
    const float textPx = std::max(12.0f, screen.y * 0.028f);
    const glm::vec2 text = d.measureText(text_, textPx);
    const float w = std::min(screen.x * 0.96f, text.x + textPx * 2);
    const float h = textPx * 2.2f;
    // Below the top banners' row, clear of the driving controls at the bottom.
    const Rect2D box{(screen.x - w) / 2, screen.y * 0.16f, w, h};
    d.rect(box, {0.08f, 0.08f, 0.1f, 0.85f});
    d.text(box, text_, textPx, {1.0f, 0.85f, 0.3f, 1.0f}, TextAlign::Center);
}

}  // namespace kb::app
