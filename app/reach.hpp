#pragma once
// What a player's finger reaches: a widget can be tapped only where nothing else on the screen is drawn
// over it. Scripts and autoplay both press buttons through here, so neither does what a player cannot.
#include <string>

#include "engine/core/world.hpp"

namespace kb::app {

// The object over the middle of a shown widget that takes the touch there instead of it, if any.
const Object* coveringObject(World& world, const Object& widget);
// What a layer over the UI (an ad, the consent form) has over the middle of a shown widget, as a
// phrase ("a full-screen ad"); empty when none is there.
std::string overlayOver(World& world, const Object& widget);

}  // namespace kb::app
