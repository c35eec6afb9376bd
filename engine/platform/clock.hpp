#pragma once

// The local wall clock the game reads for dates (daily rewards and the like), and the culture's
// text form of a date and time. Tests and headless runs set the clock and move it by hand.

#include <chrono>
#include <string>
#include <string_view>

namespace kb {

class LocalClock {
public:
    using time_point = std::chrono::system_clock::time_point;

    // Real time, or the manual time once set() was called.
    static time_point now();
    // Makes the clock manual: from now on it moves only by advance().
    static void set(time_point t);
    // Moves a manual clock; does nothing on the real clock, which moves by itself.
    static void advance(std::chrono::microseconds step);
    // Back to real time.
    static void reset();
    static bool isManual();

    // Reads local time written as "2026-12-29T10:00:00" (a space may stand for the 'T').
    // Returns false for malformed text, out-of-range fields or a time the local zone skips.
    static bool parseIso(std::string_view text, time_point& out);
};

// The current culture's "general" date and time: its short date and long time pattern. Patterns use
// yyyy, MM, dd, HH, mm and ss (each exactly once) and literal characters other than letters.
inline constexpr std::string_view kInvariantDateTimePattern = "MM/dd/yyyy HH:mm:ss";
// Returns false, keeping the current pattern, if `pattern` is not of that form.
bool setDateTimePattern(std::string_view pattern);
std::string dateTimePattern();

// Local time in the current pattern, to the second (the fraction is dropped).
std::string formatGeneral(LocalClock::time_point t);
// Reads exactly what formatGeneral writes; false for anything else, leaving `out` unchanged.
bool parseGeneral(std::string_view text, LocalClock::time_point& out);

}  // namespace kb
