#pragma once
// Registration of the menu scripts under their scene names.

namespace kb::game {

// The menus' scripts; safe to call more than once.
void registerMenuTypes();

}  // namespace kb::game
