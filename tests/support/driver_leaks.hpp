#pragma once
// Mesa's software driver keeps a few allocations per OpenGL context for the life of the process;
// they are the driver's, not ours, so tests that make a context ask the leak checker to look away
// while it lives (allocations made meanwhile on this thread are not reported).
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define KB_LEAK_CHECK_OFF() __lsan_disable()
#define KB_LEAK_CHECK_ON() __lsan_enable()
#else
#define KB_LEAK_CHECK_OFF() ((void)0)
#define KB_LEAK_CHECK_ON() ((void)0)
#endif

namespace kb::test {

// The leak checker looks away while this lives, and looks again when it goes.
class LeakCheckOff {
public:
    LeakCheckOff() { KB_LEAK_CHECK_OFF(); }
    ~LeakCheckOff() { KB_LEAK_CHECK_ON(); }
    LeakCheckOff(const LeakCheckOff&) = delete;
    LeakCheckOff& operator=(const LeakCheckOff&) = delete;
};

}  // namespace kb::test
