/*
 * Runs the portable number routines and the standard library's side by side on the same input,
 * with the library's answer as the expected one, so no expected text is spelled out. Writing
 * compares the finished strings; reading compares the error code, the stopping point and, where it
 * means something, the value.
 */
#include "engine/platform/numbers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace kb {
namespace {

// The web build's stand-ins must write and read exactly what the standard library does, or the same
// script would print other numbers in the browser.
template <typename T>
std::string written(T v, bool stand_in) {
    // to_chars adds no terminating NUL, so the string is cut at r.ptr. The shortest form of a
    // double takes at most 24 characters, so 64 leave room.
    char buf[64];
    const auto r =
        stand_in ? portable::toChars(buf, buf + sizeof buf, v) : std::to_chars(buf, buf + sizeof buf, v);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buf, r.ptr);
}

TEST(Numbers, StandInsWriteTheShortestTextAsTheLibraryDoes) {
    const double doubles[] = {0.0,
                              -0.0,
                              1.0,
                              -2.5,
                              0.1,
                              1.0 / 3,
                              16666.666666666668,
                              1.0 / 60,
                              315360000.0,
                              1e20,
                              1e21,
                              123456789012345680.0,
                              1e-7,
                              5e-324,
                              1.7976931348623157e308,
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              100.0,
                              0.001,
                              12345.678,
                              1e16,
                              9007199254740993.0};
    for (double d : doubles) EXPECT_EQ(written(d, true), written(d, false)) << d;
    // Floats need their own run because the shortest text depends on the type: 0.7f is "0.7" as a
    // float, but widened to double it would need many more digits.
    const float floats[] = {0.7f,   0.1f,  -1.25f, 1.0f / 3,     3.4028235e38f,
                            1e-45f, 16.0f, 60.0f,  0.016666668f, 1e10f};
    for (float f : floats) EXPECT_EQ(written(f, true), written(f, false)) << f;
}

TEST(Numbers, StandInsReadWhatTheLibraryReadsAndStopWhereItStops) {
    // Unlike strtod, from_chars takes no leading space or plus sign and no hex prefix, so "0x10"
    // reads as 0 and stops at the x. An unfinished exponent is left unread: "1e+" gives 1 and
    // stops after one character. "7e-46" fits a double but is too small for a float.
    const std::string_view texts[] = {"0",     "-0",     "1.5",  "-2.25e3",  "1e-5",     ".5",
                                      "5.",    "1.5x",   "1e",   "1e+",      "inf",      "-INF",
                                      "nan",   "",       "-",    "+1",       " 1",       ".",
                                      "1e400", "1e-400", "0x10", "12.5e-2z", "infinity", "3.4028235e38",
                                      "7e-46"};
    for (std::string_view t : texts) {
        double a = 42, b = 42;
        const auto ra = portable::fromChars(t.data(), t.data() + t.size(), a);
        const auto rb = std::from_chars(t.data(), t.data() + t.size(), b);
        EXPECT_EQ(ra.ec, rb.ec) << "\"" << t << "\"";
        EXPECT_EQ(ra.ptr - t.data(), rb.ptr - t.data()) << "\"" << t << "\"";
        // Values are compared just for successful reads, and NaN is left out because it never
        // equals itself; its error code and stopping point are still checked above.
        if (rb.ec == std::errc() && !std::isnan(b)) {
            EXPECT_EQ(a, b) << "\"" << t << "\"";
        }
        float fa = 42, fb = 42;
        const auto rfa = portable::fromChars(t.data(), t.data() + t.size(), fa);
        const auto rfb = std::from_chars(t.data(), t.data() + t.size(), fb);
        EXPECT_EQ(rfa.ec, rfb.ec) << "float \"" << t << "\"";
        EXPECT_EQ(rfa.ptr - t.data(), rfb.ptr - t.data()) << "float \"" << t << "\"";
        if (rfb.ec == std::errc() && !std::isnan(fb)) {
            EXPECT_EQ(fa, fb) << "float \"" << t << "\"";
        }
    }
}

}  // namespace
}  // namespace kb
