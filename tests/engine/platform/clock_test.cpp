#include "engine/platform/clock.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "tests/support/engine_guards.hpp"

namespace kb {
namespace {

using namespace std::chrono_literals;
using std::chrono::system_clock;
using TimePoint = LocalClock::time_point;

TimePoint fromUnix(long long seconds) {
    return TimePoint(std::chrono::seconds(seconds));
}

// US Eastern as a POSIX rule, so no zone database is needed: DST from the second Sunday of March
// to the first Sunday of November.
constexpr const char* kEastern = "EST5EDT,M3.2.0,M11.1.0";

// The C library's time zone: TZ set and read again, and the zone before back (and read again) when
// the guard goes.
class ZoneGuard {
public:
    void use(const char* tz) {
        tz_.set(tz);
        tzset();
    }
    ~ZoneGuard() {
        tz_.restore();
        tzset();
    }

private:
    test::EnvVar tz_{"TZ"};
};

// Runs a test in a given time zone; the zone, the local clock and the date pattern are put back.
class ZoneTest : public testing::Test {
protected:
    void useZone(const char* tz) { zone_.use(tz); }

    ZoneGuard zone_;
    test::LocalClockGuard clock_;
};

TEST_F(ZoneTest, GeneralTextIsLocalTimeInTheCurrentZone) {
    struct Case {
        const char* zone;
        long long unix;
        const char* text;
    };
    const Case cases[] = {
        {"UTC0", 1798538400, "12/29/2026 10:00:00"},
        {kEastern, 1798538400, "12/29/2026 05:00:00"},  // winter: UTC-5
        {kEastern, 1782907200, "07/01/2026 08:00:00"},  // summer: UTC-4
        {"UTC0", 1709251199, "02/29/2024 23:59:59"},
        {"UTC0", -1, "12/31/1969 23:59:59"},
    };
    for (const Case& c : cases) {
        useZone(c.zone);
        EXPECT_EQ(formatGeneral(fromUnix(c.unix)), c.text) << c.zone;
        TimePoint parsed;
        ASSERT_TRUE(parseGeneral(c.text, parsed)) << c.text;
        EXPECT_EQ(parsed, fromUnix(c.unix)) << c.zone << " " << c.text;
    }
}

TEST_F(ZoneTest, RoundTripIsExactToTheSecond) {
    for (const char* zone : {"UTC0", kEastern, "NPT-5:45"}) {
        useZone(zone);
        // Every hour across a year (both DST changes) plus odd seconds, and a fraction that is dropped.
        for (long long t = 1767225600; t < 1767225600 + 366LL * 86400; t += 3600 + 7) {
            const TimePoint tp = fromUnix(t) + 987654us;
            TimePoint back;
            const std::string text = formatGeneral(tp);
            ASSERT_TRUE(parseGeneral(text, back)) << zone << " " << text;
            // The hour that repeats when DST ends reads the same both times, so it may come back as
            // its twin; every other time must come back exactly.
            if (back != fromUnix(t)) {
                EXPECT_TRUE(back == fromUnix(t) - 1h || back == fromUnix(t) + 1h) << zone << " " << text;
                EXPECT_EQ(formatGeneral(back), text);
            }
        }
    }
}

TEST_F(ZoneTest, ParseGeneralRejectsAnythingButTheExactForm) {
    useZone(kEastern);
    const char* bad[] = {
        "",
        "12/29/2026",
        "12/29/2026 10:00",
        "12/29/2026 10:00:00 ",
        " 12/29/2026 10:00:00",
        "12/29/2026 10:00:00Z",
        "12/29/2026 10:00:00.5",
        "12/29/2026  10:00:00",
        "12/29/2026T10:00:00",
        "12-29-2026 10:00:00",
        "2026-12-29 10:00:00",
        "1/2/2026 10:00:00",
        "12/29/26 10:00:00",
        "+1/29/2026 10:00:00",
        "1a/29/2026 10:00:00",
        "00/10/2026 10:00:00",
        "13/10/2026 10:00:00",
        "12/00/2026 10:00:00",
        "12/32/2026 10:00:00",
        "04/31/2026 10:00:00",
        "02/29/2025 10:00:00",
        "02/30/2024 10:00:00",
        "12/29/0000 10:00:00",
        "12/29/2026 24:00:00",
        "12/29/2026 10:60:00",
        "12/29/2026 10:00:60",
        "03/08/2026 02:30:00",  // skipped when the clocks go forward
        "garbage",
    };
    const TimePoint sentinel = fromUnix(12345);
    for (const char* text : bad) {
        TimePoint out = sentinel;
        EXPECT_FALSE(parseGeneral(text, out)) << '"' << text << '"';
        EXPECT_EQ(out, sentinel) << text;
    }
    TimePoint out;
    EXPECT_FALSE(parseGeneral(std::string_view("12/29/2026 10:00:00\0", 20), out));
    EXPECT_TRUE(parseGeneral("02/29/2024 00:00:00", out));
    // Dates outside the range the game counts are refused (and said to be so), not wrapped around.
    const struct {
        const char* text;
        bool read;
    } ends[] = {
        {"01/02/1900 00:00:00", true},  {"12/30/2199 23:59:59", true},  {"12/31/1899 00:00:00", false},
        {"01/02/2200 00:00:00", false}, {"04/12/2262 00:00:00", false}, {"12/31/9999 23:59:59", false},
        {"01/01/1677 00:00:00", false},
    };
    for (const auto& c : ends) {
        bool outside = true;
        EXPECT_EQ(parseGeneral(c.text, out, &outside), c.read) << c.text;
        EXPECT_EQ(outside, !c.read) << c.text;
    }
    bool outside = true;
    EXPECT_FALSE(parseGeneral("12/31/2026 25:00:00", out, &outside));
    EXPECT_FALSE(outside) << "a malformed date is not one outside the range";
}

TEST_F(ZoneTest, IsoTextIsLocalTime) {
    useZone(kEastern);
    TimePoint t;
    ASSERT_TRUE(LocalClock::parseIso("2026-12-29T10:00:00", t));
    EXPECT_EQ(t, fromUnix(1798538400 + 5 * 3600));
    ASSERT_TRUE(LocalClock::parseIso("2026-12-29 10:00:00", t));
    EXPECT_EQ(formatGeneral(t), "12/29/2026 10:00:00");

    const TimePoint sentinel = fromUnix(7);
    for (const char* bad : {"2026-12-29", "2026-12-29T10:00", "2026-12-29T10:00:00Z", "2026-12-29t10:00:00",
                            "2026/12/29T10:00:00", "2026-13-01T00:00:00", "2026-02-29T00:00:00",
                            "2026-03-08T02:00:00", "26-12-29T10:00:00xx", "2026-12-29T10:0a:00"}) {
        TimePoint out = sentinel;
        EXPECT_FALSE(LocalClock::parseIso(bad, out)) << bad;
        EXPECT_EQ(out, sentinel) << bad;
    }
}

TEST_F(ZoneTest, CulturePatternDrivesFormatAndParse) {
    useZone("UTC0");
    const TimePoint t = fromUnix(1798538400);
    ASSERT_TRUE(setDateTimePattern("dd.MM.yyyy HH:mm:ss"));
    EXPECT_EQ(formatGeneral(t), "29.12.2026 10:00:00");
    TimePoint back;
    ASSERT_TRUE(parseGeneral("29.12.2026 10:00:00", back));
    EXPECT_EQ(back, t);
    EXPECT_FALSE(parseGeneral("12/29/2026 10:00:00", back));

    for (const char* bad : {"yyyy/MM/dd H:mm:ss", "MM/dd/yyyy", "MM/dd/yyyy HH:mm", "M/d/yyyy h:mm:ss tt",
                            "MM/MM/yyyy HH:mm:ss", "MMM/dd/yyyy HH:mm:ss", "MM/dd/yyyyy HH:mm:ss", ""}) {
        EXPECT_FALSE(setDateTimePattern(bad)) << bad;
    }
    EXPECT_EQ(dateTimePattern(), "dd.MM.yyyy HH:mm:ss");  // refused patterns change nothing

    ASSERT_TRUE(setDateTimePattern("yyyy-MM-dd HH:mm:ss"));
    EXPECT_EQ(formatGeneral(t), "2026-12-29 10:00:00");
}

TEST_F(ZoneTest, ManualClockMovesOnlyByAdvance) {
    EXPECT_FALSE(LocalClock::isManual());
    LocalClock::advance(24h);  // the real clock ignores it
    EXPECT_FALSE(LocalClock::isManual());
    EXPECT_LT(LocalClock::now() - system_clock::now(), 1h);

    const TimePoint start = fromUnix(1798538400);
    LocalClock::set(start);
    EXPECT_TRUE(LocalClock::isManual());
    EXPECT_EQ(LocalClock::now(), start);
    EXPECT_EQ(LocalClock::now(), start);
    for (int frame = 0; frame < 60; ++frame) LocalClock::advance(16667us);
    EXPECT_EQ(LocalClock::now(), start + 60 * 16667us);
    LocalClock::advance(24h);
    EXPECT_EQ(LocalClock::now(), start + 60 * 16667us + 24h);

    LocalClock::reset();
    EXPECT_FALSE(LocalClock::isManual());
    EXPECT_LT(LocalClock::now() - system_clock::now(), 1h);
}

TEST_F(ZoneTest, TheClockAndItsArithmeticStayInsideTheDatesTheGameCounts) {
    using std::chrono::microseconds;
    const TimePoint lo = LocalClock::earliest(), hi = LocalClock::latest();
    const microseconds huge = microseconds::max();
    const struct {
        TimePoint from;
        microseconds step;
        TimePoint to;
    } steps[] = {
        {hi - 1s, 24h, hi},
        {hi, huge, hi},
        {lo + 1s, -24h, lo},
        {lo, -huge, lo},
        {hi, -huge, lo},
        {lo - 100h, 1h, lo + 1h},
        {fromUnix(0), 1h, fromUnix(3600)},
    };
    for (const auto& c : steps) {
        EXPECT_EQ(LocalClock::later(c.from, c.step), c.to) << c.step.count();
        LocalClock::set(c.from);
        LocalClock::advance(c.step);
        EXPECT_EQ(LocalClock::now(), c.to) << c.step.count();
    }
    // The two ends lie 300 years apart, more than a time point's nanoseconds can hold as a difference.
    EXPECT_EQ(LocalClock::span(lo, hi), std::chrono::duration_cast<microseconds>(hi.time_since_epoch()) -
                                            std::chrono::duration_cast<microseconds>(lo.time_since_epoch()));
    EXPECT_LT(LocalClock::span(hi, lo).count(), 0);
    bool outside = false;
    TimePoint t;
    EXPECT_FALSE(LocalClock::parseIso("2262-04-11T23:47:16", t, &outside));
    EXPECT_TRUE(outside);
}

}  // namespace
}  // namespace kb
