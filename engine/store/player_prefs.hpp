#pragma once
// The game's one preferences store. The app opens the file at start; tests install their own store.
#include "engine/store/prefs.hpp"

namespace kb {

class Prefs {
public:
    // The store in use: the installed one, else an in-memory store of the process.
    static PrefsStore& get();
    // Makes `store` the one in use (not owned); nullptr goes back to the in-memory one.
    static void use(PrefsStore* store);
    // The installed store, or nullptr while the in-memory one is in use (so it can be put back).
    static PrefsStore* installed();
};

}  // namespace kb
