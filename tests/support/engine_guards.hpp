#pragma once
// Guards for the engine's process-wide state. Each one puts back, when it goes, what it found when it
// was made, so a test that fails or throws midway leaves nothing behind for the next test in the same
// process. What only lasts a moment (this frame's input, the record of links opened) starts and ends
// empty instead. Engine headers only: engine tests use these without the game.
//
// The current world needs no guard of its own: a World makes itself current when it is made and puts
// the one before back when it goes, so a World on the stack or in a fixture is its own guard. Time
// scale and the fixed frame step belong to a world's clock, so they go with it.
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "engine/platform/clock.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/log.hpp"
#include "engine/store/player_prefs.hpp"
#include "engine/store/prefs.hpp"
#include "tests/support/temp_dir.hpp"

namespace kb::test {

// A guard restores once: it is neither copied nor moved.
class Guard {
public:
    Guard() = default;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
};

// The log off standard error while the guard lives; its echo and its file are as before afterwards,
// debug lines not echoed and the file's cap the default one.
class QuietLog : Guard {
public:
    QuietLog() : echo_(Log::echo()), file_(Log::filePath()) { Log::setEcho(false); }
    ~QuietLog() {
        Log::setVerbose(false);
        Log::setFileCap(Log::kDefaultFileCap);
        if (Log::filePath() != file_) {
            if (file_.empty())
                Log::closeFile();
            else
                Log::openFile(file_);
        }
        Log::setEcho(echo_);
    }

private:
    bool echo_;
    std::filesystem::path file_;
};

// No keys held, no pointer, touches, axes, typed text or tilt, and the headless screen size, both
// while the guard is made and after it goes.
class InputGuard : Guard {
public:
    InputGuard() { Input::reset(); }
    ~InputGuard() { Input::reset(); }
};

// The preferences store in use when the guard is made is in use again when it goes. Given a store, it
// puts that one in use meanwhile.
class PrefsGuard : Guard {
public:
    PrefsGuard() : saved_(Prefs::installed()) {}
    explicit PrefsGuard(PrefsStore& store) : PrefsGuard() { Prefs::use(&store); }
    ~PrefsGuard() { Prefs::use(saved_); }

private:
    PrefsStore* saved_;
};

// A preferences store of its own, in its file in a fresh temporary folder, in use while it lives.
class TempPrefs : Guard {
public:
    TempPrefs() { store.open(PrefsStore::fileIn(dir.path())); }

    TempDir dir{"kerbside-prefs"};
    PrefsStore store;

private:
    PrefsGuard inUse_{store};
};

// The local clock (real, or set by hand and to when) and the date and time pattern are as before when
// the guard goes.
class LocalClockGuard : Guard {
public:
    LocalClockGuard() : pattern_(dateTimePattern()) {
        if (LocalClock::isManual()) manual_ = LocalClock::now();
    }
    ~LocalClockGuard() {
        if (manual_)
            LocalClock::set(*manual_);
        else
            LocalClock::reset();
        setDateTimePattern(pattern_);
    }

private:
    std::optional<LocalClock::time_point> manual_;
    std::string pattern_;
};

// The pretended memory size and the link opener are as before when the guard goes, and the record of
// opened links starts and ends empty. Given an opener, links go to it meanwhile.
class DeviceGuard : Guard {
public:
    DeviceGuard() : memory_(systemMemoryOverride()), opener_(linkOpener()) { clearOpenedLinks(); }
    explicit DeviceGuard(LinkOpener opener) : DeviceGuard() { setLinkOpener(std::move(opener)); }
    ~DeviceGuard() {
        if (memory_)
            setSystemMemoryOverrideMB(*memory_);
        else
            clearSystemMemoryOverride();
        setLinkOpener(opener_);
        clearOpenedLinks();
    }

private:
    std::optional<int> memory_;
    LinkOpener opener_;
};

// An environment variable as it was when the guard was made, once it goes (or restore() is called).
// Given a value it is set to that meanwhile (nullptr removes it); without overwriting, a value already
// there is kept.
class EnvVar : Guard {
public:
    explicit EnvVar(std::string name) : name_(std::move(name)) {
        if (const char* v = getenv(name_.c_str())) saved_ = v;
    }
    EnvVar(std::string name, const char* value, bool overwrite = true) : EnvVar(std::move(name)) {
        if (overwrite || !saved_) set(value);
    }
    ~EnvVar() { restore(); }

    void set(const char* value) {
        if (value)
            setenv(name_.c_str(), value, 1);
        else
            unsetenv(name_.c_str());
    }
    void restore() { set(saved_ ? saved_->c_str() : nullptr); }

private:
    std::string name_;
    std::optional<std::string> saved_;
};

// Everything of the engine's that a whole game run changes: the log (quiet, and its file), the store
// in use, input, the local clock, and the device facts.
struct EngineStateGuard {
    QuietLog log;
    PrefsGuard prefs;
    InputGuard input;
    LocalClockGuard clock;
    DeviceGuard device;
};

}  // namespace kb::test
