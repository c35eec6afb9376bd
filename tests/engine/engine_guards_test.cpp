// The guards of the engine's process-wide state, left the way a failing test leaves them: by an
// exception in the middle of their scope. Each puts back the state it found, which is set apart from
// the engine's default first, so a guard that only resets would be caught.
#include "tests/support/engine_guards.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/core/world.hpp"
#include "tests/support/temp_dir.hpp"

namespace kb {
namespace {

using namespace std::chrono_literals;

// One guard and the state it looks after. The loop below reads the state, sets an outer value with
// before, takes the guard, makes the change and throws. The shared_ptr<void> hides the guard's
// type but still runs its own destructor, because make_shared remembers it.
struct GuardCase {
    const char* name;
    std::function<std::string()> read;              // the state, as text
    std::function<std::shared_ptr<void>()> before;  // sets the state to come back to, until dropped
    std::function<std::shared_ptr<void>()> guard;
    std::function<void()> change;  // what the test does in the guard's scope
};

template <class T>
std::string address(const T* p) {
    // State is compared as text, so pointers are printed. The cast to void pointer makes the
    // stream write the address for any T, even a character type.
    std::ostringstream s;
    s << static_cast<const void*>(p);
    return s.str();
}

TEST(EngineGuards, PutBackWhatTheyFoundWhenAFailureThrowsOutOfTheirScope) {
    const test::QuietLog quiet;
    const test::TempDir tmp("kb-guards");
    // Declared ahead of the loop, so both stores outlive the guards that put them in use.
    PrefsStore outerStore, otherStore;
    const auto envName = "KERBSIDE_GUARD_TEST";
    const GuardCase cases[] = {
        {"the current world (a World is its own guard)", [] { return address(World::current()); },
         [] { return std::make_shared<World>(); }, [] { return std::make_shared<World>(); }, [] {}},
        {"the preferences store, a temporary one", [] { return address(Prefs::installed()); },
         [&] { return std::make_shared<test::PrefsGuard>(outerStore); },
         [] { return std::make_shared<test::TempPrefs>(); }, [] {}},
        {"the preferences store, put in use by hand", [] { return address(Prefs::installed()); },
         [&] { return std::make_shared<test::PrefsGuard>(outerStore); },
         [] { return std::make_shared<test::PrefsGuard>(); }, [&] { Prefs::use(&otherStore); }},
        {"input",
         [] {
             return std::to_string(Input::held(Key::Up)) + std::to_string(Input::pointerHeld()) +
                    std::to_string(Input::touches().size()) + std::to_string(Input::tilt()) +
                    std::to_string(Input::screenSize().x);
         },
         [] { return std::make_shared<test::InputGuard>(); },
         [] { return std::make_shared<test::InputGuard>(); },
         [] {
             // The change touches a key, a finger, the tilt and the screen size, so the text read
             // above differs from what was found.
             Input::setKey(Key::Up, true);
             Input::touchDown(1, {10, 10});
             Input::setTilt(0.5f);
             Input::setScreenSize({64, 64});
         }},
        {"the log's echo and file",
         [] { return std::to_string(Log::echo()) + " " + Log::filePath().string(); },
         [&] {
             // The guard is taken before the outer file is opened, so dropping it brings back the
             // log as it was before this case. Returning it keeps it alive beyond the lambda.
             auto quiet = std::make_shared<test::QuietLog>();
             Log::openFile(tmp.path() / "outer.log");
             return quiet;
         },
         [] { return std::make_shared<test::QuietLog>(); },
         [&] {
             Log::openFile(tmp.path() / "inner.log");
             Log::setEcho(true);
         }},
        {"the local clock and the date pattern",
         [] {
             // A real clock moves on between two reads and would never compare equal, so only a
             // manual clock is read as a number.
             const std::string when = LocalClock::isManual()
                                          ? std::to_string(LocalClock::now().time_since_epoch().count())
                                          : "real";
             return when + " " + dateTimePattern();
         },
         [] {
             auto clock = std::make_shared<test::LocalClockGuard>();
             // Set after the guard is made, which has by then noted the earlier clock and pattern.
             LocalClock::set(LocalClock::time_point(1798538400s));
             setDateTimePattern("dd.MM.yyyy HH:mm:ss");
             return clock;
         },
         [] { return std::make_shared<test::LocalClockGuard>(); },
         [] {
             LocalClock::advance(24h);
             setDateTimePattern("yyyy-MM-dd HH:mm:ss");
         }},
        {"the device facts",
         [] {
             // Reads the override and not the machine's own memory: without one the text is "real"
             // on any machine.
             const auto mb = systemMemoryOverride();
             return (mb ? std::to_string(*mb) : "real") + (linkOpener() ? " own opener " : " xdg-open ") +
                    std::to_string(openedLinks().size());
         },
         [] {
             auto device = std::make_shared<test::DeviceGuard>([](const std::string&) { return true; });
             setSystemMemoryOverrideMB(512);
             return device;
         },
         [] { return std::make_shared<test::DeviceGuard>(); },
         [] {
             // Must come before setLinkOpener({}), which takes the outer opener away.
             openLink("https://example.com");  // to the outer opener, which starts no browser
             setSystemMemoryOverrideMB(1);
             setLinkOpener({});
         }},
        {"an environment variable",
         [&] {
             const char* v = getenv(envName);
             // getenv gives null for an unset variable, and a std::string cannot be built from
             // null. The marker also tells unset from empty.
             return std::string(v ? v : "(unset)");
         },
         [&] { return std::make_shared<test::EnvVar>(envName, "outer"); },
         [&] { return std::make_shared<test::EnvVar>(envName, "inner"); }, [&] { unsetenv(envName); }},
    };
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before anything is set, for the last check of the case.
        const std::string untouched = c.read();
        {
            // Lives outside the try block, so the outer state is still in force when the guard's
            // work is checked.
            const std::shared_ptr<void> outer = c.before();
            const std::string found = c.read();
            try {
                // Unwinding destroys the guard before the handler is entered, so the state is
                // already put back by the time the catch ends.
                const std::shared_ptr<void> guard = c.guard();
                c.change();
                // Without this a case whose change had no effect would pass with a guard that does
                // nothing.
                EXPECT_NE(c.read(), found) << "the case changes nothing, so it shows nothing";
                throw std::runtime_error("an assertion fails midway");
            } catch (const std::runtime_error&) {
            }
            EXPECT_EQ(c.read(), found);
        }
        // The outer guard has gone as well, so the next case starts from the state this one met.
        EXPECT_EQ(c.read(), untouched);
    }
}

}  // namespace
}  // namespace kb
