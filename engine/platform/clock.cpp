/*
 * Answers what time it is, from the system or from a time set by hand, and turns time points into
 * local date text and back. The manual time and the text pattern share one struct behind one
 * mutex, and each access takes that lock. Both parsers fill a Fields and pass it to toTimePoint,
 * which checks it and converts it through mktime; formatting goes the other way through toFields.
 * The pattern is split into tokens again at each use, so only text that tokenize accepts may be
 * stored.
 */
#include "engine/platform/clock.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <vector>

namespace kb {

namespace {

using std::chrono::system_clock;

struct ClockState {
    std::mutex mutex;
    std::optional<system_clock::time_point> manual;
    std::string pattern{kInvariantDateTimePattern};
};

ClockState& clockState() {
    static ClockState s;
    return s;
}

struct Fields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

bool isLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// `m` must be 1 to 12, as it indexes the table; inRange tests the month before calling this.
// February 2024 gives 29, February 1900 gives 28.
int daysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return (m == 2 && isLeap(y)) ? 29 : kDays[m - 1];
}

bool inRange(const Fields& f) {
    return f.year >= 1 && f.year <= 9999 && f.month >= 1 && f.month <= 12 && f.day >= 1 &&
           f.day <= daysInMonth(f.year, f.month) && f.hour >= 0 && f.hour <= 23 && f.minute >= 0 &&
           f.minute <= 59 && f.second >= 0 && f.second <= 59;
}

constexpr long long kEarliestUnix = -2208988800;  // 1900-01-01 00:00:00 UTC
constexpr long long kLatestUnix = 7258118399;     // 2199-12-31 23:59:59 UTC

system_clock::time_point clamped(system_clock::time_point t) {
    return std::clamp(t, LocalClock::earliest(), LocalClock::latest());
}

// Local wall-clock fields to a time point. Refuses times the zone skips (a daylight-saving gap):
// mktime would quietly move them, and the text would no longer say what the clock read.
bool toTimePoint(const Fields& f, system_clock::time_point& out, bool* outside) {
    if (outside) *outside = false;
    if (!inRange(f)) return false;
    std::tm tm{};
    tm.tm_year = f.year - 1900;
    tm.tm_mon = f.month - 1;
    tm.tm_mday = f.day;
    tm.tm_hour = f.hour;
    tm.tm_min = f.minute;
    tm.tm_sec = f.second;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1) && !(tm.tm_year == 69 && tm.tm_mon == 11 && tm.tm_mday == 31)) {
        return false;
    }
    // mktime writes back the time it settled on. If clocks jump from 02:00 to 03:00, 02:30 comes
    // back with another hour and is refused.
    if (tm.tm_year != f.year - 1900 || tm.tm_mon != f.month - 1 || tm.tm_mday != f.day ||
        tm.tm_hour != f.hour || tm.tm_min != f.minute || tm.tm_sec != f.second) {
        return false;
    }
    using std::chrono::seconds;
    // Checked in whole seconds before the conversion below, since the clock's finer unit could not
    // hold a year such as 9999. The limits are UTC, so midnight on 1900-01-01 in a zone east of it
    // is already outside.
    if (t < kEarliestUnix || t > kLatestUnix) {
        if (outside) *outside = true;
        return false;
    }
    out = system_clock::time_point(std::chrono::duration_cast<system_clock::duration>(seconds(t)));
    return true;
}

Fields toFields(system_clock::time_point t) {
    // Floor, not truncate, so times before 1970 keep their second.
    const auto secs = std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count();
    const auto tt = static_cast<std::time_t>(secs);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return Fields{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// Takes exactly `count` digits, with no sign or space: "2026" builds 2, 20, 202, 2026. On failure
// `pos` and `value` may already have changed, so callers give up the whole parse.
bool readDigits(std::string_view text, std::size_t& pos, int count, int& value) {
    if (pos + static_cast<std::size_t>(count) > text.size()) return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[pos++];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// One element of a date-time pattern: a field of fixed width, or a literal character.
struct Token {
    // Null marks a literal. A member pointer lets one token list serve both to read a Fields when
    // formatting and to fill one when parsing.
    int Fields::*field = nullptr;
    int width = 0;
    char literal = 0;
};

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Splits a pattern into single literals and runs of one repeated letter, each of which must be a
// field name not used before. A yyyyMMdd part needs no separators because the letter changes,
// while a literal 'T' is refused. `out` may hold a partial list when this fails.
bool tokenize(std::string_view pattern, std::vector<Token>& out) {
    struct FieldName {
        std::string_view text;
        int Fields::*field;
    };
    static constexpr FieldName kFields[] = {{"yyyy", &Fields::year}, {"MM", &Fields::month},
                                            {"dd", &Fields::day},    {"HH", &Fields::hour},
                                            {"mm", &Fields::minute}, {"ss", &Fields::second}};
    bool seen[6] = {};
    out.clear();
    std::size_t pos = 0;
    while (pos < pattern.size()) {
        if (!isLetter(pattern[pos])) {
            out.push_back(Token{nullptr, 0, pattern[pos]});
            ++pos;
            continue;
        }
        // A field must not run into further letters of the same kind ("MMM" is not a field here).
        std::size_t run = pos;
        while (run < pattern.size() && pattern[run] == pattern[pos]) ++run;
        const std::string_view letters = pattern.substr(pos, run - pos);
        bool matched = false;
        for (std::size_t i = 0; i < std::size(kFields); ++i) {
            if (letters == kFields[i].text && !seen[i]) {
                seen[i] = true;
                out.push_back(Token{kFields[i].field, static_cast<int>(letters.size()), 0});
                matched = true;
                break;
            }
        }
        if (!matched) return false;
        pos = run;
    }
    for (bool s : seen) {
        if (!s) return false;
    }
    return true;
}

// Hands out a copy, so callers can tokenize it after the lock is released.
std::string currentPattern() {
    ClockState& s = clockState();
    std::lock_guard lock(s.mutex);
    return s.pattern;
}

}  // namespace

LocalClock::time_point LocalClock::earliest() {
    return time_point(std::chrono::seconds(kEarliestUnix));
}

LocalClock::time_point LocalClock::latest() {
    return time_point(std::chrono::seconds(kLatestUnix));
}

// Takes no lock, which lets advance call it while holding the mutex. Clamping `t` first keeps both
// distances to the ends small enough to compute: ten seconds before the latest date, an hour's
// step exceeds the ten seconds left and gives latest().
LocalClock::time_point LocalClock::later(time_point t, std::chrono::microseconds step) {
    const auto from = std::chrono::duration_cast<std::chrono::microseconds>(clamped(t).time_since_epoch());
    const auto lo = std::chrono::duration_cast<std::chrono::microseconds>(earliest().time_since_epoch());
    const auto hi = std::chrono::duration_cast<std::chrono::microseconds>(latest().time_since_epoch());
    // Compared before adding, so no step, however long, overflows.
    if (step > hi - from) return latest();
    if (step < lo - from) return earliest();
    return time_point(std::chrono::duration_cast<system_clock::duration>(from + step));
}

std::chrono::microseconds LocalClock::span(time_point from, time_point to) {
    using std::chrono::microseconds;
    // Microseconds hold ±292,000 years, so any two clock values differ without overflow.
    return std::chrono::duration_cast<microseconds>(to.time_since_epoch()) -
           std::chrono::duration_cast<microseconds>(from.time_since_epoch());
}

LocalClock::time_point LocalClock::now() {
    ClockState& s = clockState();
    std::lock_guard lock(s.mutex);
    return s.manual ? *s.manual : system_clock::now();
}

void LocalClock::set(time_point t) {
    ClockState& s = clockState();
    std::lock_guard lock(s.mutex);
    s.manual = clamped(t);
}

void LocalClock::advance(std::chrono::microseconds step) {
    ClockState& s = clockState();
    std::lock_guard lock(s.mutex);
    if (s.manual) *s.manual = later(*s.manual, step);
}

void LocalClock::reset() {
    ClockState& s = clockState();
    std::lock_guard lock(s.mutex);
    s.manual.reset();
}

bool LocalClock::isManual() {
    ClockState& s = clockState();
    std::lock_guard lock(s.mutex);
    return s.manual.has_value();
}

bool LocalClock::parseIso(std::string_view text, time_point& out, bool* outside) {
    if (outside) *outside = false;
    // Ten characters of date, one separator and eight of time; a fraction or zone suffix makes the
    // text too long. This also makes the index 10 below valid.
    if (text.size() != 19) return false;
    if (text[10] != 'T' && text[10] != ' ') return false;
    Fields f;
    std::size_t pos = 0;
    auto lit = [&](char c) { return text[pos++] == c; };
    auto sep = [&] { return ++pos == 11; };  // the 'T' or space checked above
    // The && chain reads left to right and stops at the first mismatch; each part moves `pos` on
    // for the next. After the date `pos` is 10, so sep lands on 11.
    const bool ok = readDigits(text, pos, 4, f.year) && lit('-') && readDigits(text, pos, 2, f.month) &&
                    lit('-') && readDigits(text, pos, 2, f.day) && sep() &&
                    readDigits(text, pos, 2, f.hour) && lit(':') && readDigits(text, pos, 2, f.minute) &&
                    lit(':') && readDigits(text, pos, 2, f.second);
    return ok && toTimePoint(f, out, outside);
}

bool setDateTimePattern(std::string_view pattern) {
    std::vector<Token> tokens;
    // Tokens are built only to judge the pattern, before the lock is taken, so a refusal leaves
    // the old one in place.
    if (!tokenize(pattern, tokens)) return false;
    ClockState& s = clockState();
    std::lock_guard lock(s.mutex);
    s.pattern = std::string(pattern);
    return true;
}

std::string dateTimePattern() {
    return currentPattern();
}

std::string formatGeneral(LocalClock::time_point t) {
    std::vector<Token> tokens;
    tokenize(currentPattern(), tokens);  // only valid patterns are ever stored
    Fields f = toFields(t);
    std::string out;
    for (const Token& tok : tokens) {
        if (!tok.field) {
            out += tok.literal;
            continue;
        }
        char buf[16];
        // The width comes from the token, so March in MM prints as 03.
        std::snprintf(buf, sizeof buf, "%0*d", tok.width, f.*tok.field);
        out += buf;
    }
    return out;
}

bool parseGeneral(std::string_view text, LocalClock::time_point& out, bool* outside) {
    if (outside) *outside = false;
    std::vector<Token> tokens;
    tokenize(currentPattern(), tokens);
    Fields f;
    std::size_t pos = 0;
    for (const Token& tok : tokens) {
        if (!tok.field) {
            if (pos >= text.size() || text[pos] != tok.literal) return false;
            ++pos;
        } else if (!readDigits(text, pos, tok.width, f.*tok.field)) {
            return false;
        }
    }
    // Trailing text is refused, as the tokens must use up all of the input.
    if (pos != text.size()) return false;
    return toTimePoint(f, out, outside);
}

}  // namespace kb
