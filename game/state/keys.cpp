/*
 * Reads and writes the game's preferences through typed keys, and supplies the rules that merge
 * session progress into the stored file. Integer keys are clamped to their range in both
 * directions; float and text keys pass straight through. Each merge rule works from a change's
 * stored, before and now values, and hands back the session's value as it is when that has another
 * type or is absent.
 */
#include "game/state/keys.hpp"

#include <algorithm>
#include <map>

#include "engine/platform/log.hpp"
#include "engine/store/player_prefs.hpp"

namespace kb::game {

namespace {

std::optional<int> asInt(const std::optional<PrefsStore::Value>& v) {
    if (v && std::holds_alternative<int>(*v)) return std::get<int>(*v);
    return std::nullopt;
}

std::optional<PrefsStore::Value> furthest(const PrefsStore::Change& c) {
    const auto stored = asInt(c.stored), now = asInt(c.now);
    if (!now) return c.now;
    // Stored 4 and session 2 keep 4; with nothing usable stored, the session's value stands.
    return stored ? std::max(*stored, *now) : *now;
}

std::optional<PrefsStore::Value> balance(const PrefsStore::Change& c) {
    const auto now = asInt(c.now);
    if (!now) return c.now;
    // Only the session's difference is carried over: before 500, now 800 and stored 2000 give
    // 2300. The arithmetic is in long long so that large balances cannot overflow before the
    // clamp.
    const long long earned = static_cast<long long>(*now) - asInt(c.before).value_or(0);
    const long long kept = std::clamp<long long>(asInt(c.stored).value_or(0) + earned, keys::TotalCash.least,
                                                 std::numeric_limits<int>::max());
    return static_cast<int>(kept);
}

std::optional<PrefsStore::Value> dayCount(const PrefsStore::Change& c) {
    auto asFloat = [](const std::optional<PrefsStore::Value>& v) -> std::optional<float> {
        if (v && std::holds_alternative<float>(*v)) return std::get<float>(*v);
        return std::nullopt;
    };
    const auto now = asFloat(c.now);
    if (!now) return c.now;
    // Before 3, now 5 and stored 10 give 12; a missing stored or before value counts as 0.
    return asFloat(c.stored).value_or(0) + (*now - asFloat(c.before).value_or(0));
}

}  // namespace

int IntKey::get() const {
    const int value = Prefs::get().getInt(name, absent);
    if (value >= least && value <= most) return value;
    // A stored Level of 12 reads as 10. The store itself is not corrected here, so the bad value
    // stays until the next set().
    const int kept = value < least ? least : most;
    // Read every frame by some screens: report each value found once.
    static std::map<std::string, int, std::less<>> reported;
    // The map holds the last bad value per key, so a different bad value is logged again.
    const auto [it, added] = reported.try_emplace(name, value);
    if (added || it->second != value) {
        it->second = value;
        Log::error("stored \"" + std::string(name) + "\" is " + std::to_string(value) +
                   (value < least ? ", below " : ", above ") + std::to_string(kept) + "; reading it as " +
                   std::to_string(kept));
    }
    return kept;
}
void IntKey::set(int value) const {
    if (value < least || value > most) {
        const int kept = value < least ? least : most;
        Log::error("\"" + std::string(name) + "\" cannot be " + std::to_string(value) + "; storing " +
                   std::to_string(kept));
        value = kept;
    }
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

// TotalCash and Rewardscore add up differences, while Level and Snow take the maximum, since
// progress made twice must not count twice.
void keys::keepProgress(PrefsStore& store) {
    store.setMerge(Level.name, furthest);
    store.setMerge(Snow.name, furthest);
    store.setMerge(TotalCash.name, balance);
    store.setMerge(Rewardscore.name, dayCount);
}

}  // namespace kb::game
