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

    // The dates the game counts: the clock's own type holds only about 1678 to 2262, and a day's wait
    // or the difference of any two dates must still fit. The clock never leaves this range, and a
    // date outside it is refused when read.
    static time_point earliest();  // 1900-01-01 00:00:00 UTC
    static time_point latest();    // 2199-12-31 23:59:59 UTC
    static bool inRange(time_point t) { return t >= earliest() && t <= latest(); }
    // t + step, held inside the range.
    static time_point later(time_point t, std::chrono::microseconds step);
    // to - from, exact to the microsecond for any two dates of the range (no overflow).
    static std::chrono::microseconds span(time_point from, time_point to);

    // Real time, or the manual time once set() was called.
    static time_point now();
    // Makes the clock manual: from now on it moves only by advance(). Held inside the range.
    static void set(time_point t);
    // Moves a manual clock, stopping at the range's ends; does nothing on the real clock.
    static void advance(std::chrono::microseconds step);
    // Back to real time.
    static void reset();
    static bool isManual();

    // Reads local time written as "2026-12-29T10:00:00" (a space may stand for the 'T').
    // Returns false for malformed text, out-of-range fields, a time the local zone skips or one
    // outside the range (then `outside` is set, when given).
    static bool parseIso(std::string_view text, time_point& out, bool* outside = nullptr);
};

// The current culture's "general" date and time: its short date and long time pattern. Patterns use
// yyyy, MM, dd, HH, mm and ss (each exactly once) and literal characters other than letters.
inline constexpr std::string_view kInvariantDateTimePattern = "MM/dd/yyyy HH:mm:ss";
// Returns false, keeping the current pattern, if `pattern` is not of that form.
bool setDateTimePattern(std::string_view pattern);
std::string dateTimePattern();

// Local time in the current pattern, to the second (the fraction is dropped).
std::string formatGeneral(LocalClock::time_point t);
// Reads exactly what formatGeneral writes; false for anything else, leaving `out` unchanged. A
// well-formed date outside LocalClock's range is refused too, and then `outside` is set (when given).
bool parseGeneral(std::string_view text, LocalClock::time_point& out, bool* outside = nullptr);

}  // namespace kb
