#pragma once
// A layer over the whole UI that is not made of scene widgets: an ad, a system dialog. It is drawn
// after every widget and gets the presses first; while one is modal the game reads no input at all.
#include <glm/glm.hpp>
#include <string>

#include "engine/platform/input.hpp"

namespace kb {

class Draw2D;

class UiOverlay {
public:
    virtual ~UiOverlay() = default;
    // Covers the screen and takes all input (a full-screen ad, a dialog).
    virtual bool modal() const = 0;
    // A pointer or touch went down at `p` (window pixels) on a window of `screen` pixels. True when
    // the overlay took it: the widgets under it see nothing of it.
    virtual bool press(glm::vec2 p, glm::vec2 screen) = 0;
    // A key went down (Enter, Escape; a controller's A and B arrive as these) while a layer is
    // modal. True when this layer took it; the game under a modal layer never sees it anyway.
    virtual bool key(Key /*k*/) { return false; }
    // What of it is at `p`, for one who asks what a finger there would touch ("a full-screen ad");
    // empty where it leaves the screen to the widgets.
    virtual std::string coverAt(glm::vec2 p, glm::vec2 screen) const = 0;
    virtual void draw(Draw2D& d) = 0;
};

}  // namespace kb
