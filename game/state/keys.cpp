#include "game/state/keys.hpp"

#include "engine/store/player_prefs.hpp"

namespace kb::game {

int IntKey::get() const {
    return Prefs::get().getInt(name, absent);
}
void IntKey::set(int value) const {
    Prefs::get().setInt(name, value);
}
bool IntKey::exists() const {
    return Prefs::get().hasKey(name);
}

float FloatKey::get() const {
    return Prefs::get().getFloat(name, absent);
}
void FloatKey::set(float value) const {
    Prefs::get().setFloat(name, value);
}
bool FloatKey::exists() const {
    return Prefs::get().hasKey(name);
}

std::string TextKey::get() const {
    return Prefs::get().getString(name, absent);
}
void TextKey::set(std::string_view value) const {
    Prefs::get().setString(name, value);
}
bool TextKey::exists() const {
    return Prefs::get().hasKey(name);
}

}  // namespace kb::game
