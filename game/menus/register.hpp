#pragma once
// Registration of the menus' scripts under their scene names.

namespace kb::game {

// The menu screens; safe to call more than once.
void registerMenuTypes();

}  // namespace kb::game
