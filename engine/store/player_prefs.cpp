/*
 * Returns the store behind one unowned pointer, or an in-memory fallback built on first need and
 * then kept.
 */
#include "engine/store/player_prefs.hpp"

namespace kb {

namespace {
PrefsStore* g_store = nullptr;
}

PrefsStore& Prefs::get() {
    if (g_store) return *g_store;
    static PrefsStore memory;  // starts empty, in memory
    return memory;
}

void Prefs::use(PrefsStore* store) {
    g_store = store;
}

PrefsStore* Prefs::installed() {
    return g_store;
}

}  // namespace kb
