// The command line: a value that is missing, empty or out of range is an error that names the option,
// never a quiet fall-back to a default (an empty --data-dir once meant the home folder's data).
#include "app/options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kb::app {
namespace {

struct BadCommandLine {
    std::vector<std::string> args;
    const char* error;
};

const BadCommandLine badCommandLines[] = {
    {{"--data-dir", ""}, "--data-dir needs a value, not an empty text"},
    {{"--assets", ""}, "--assets needs a value, not an empty text"},
    {{"--script", ""}, "--script needs a value, not an empty text"},
    {{"--screenshot", ""}, "--screenshot needs a value, not an empty text"},
    {{"--clock", ""}, "--clock needs a value, not an empty text"},
    {{"--seed", ""}, "--seed needs a value, not an empty text"},
    {{"--data-dir"}, "--data-dir needs a value"},
    {{"--headless", "--script"}, "--script needs a value"},
    {{"--frame-step", "0"}, "--frame-step needs seconds from 0.0001 to 1, not \"0\""},
    {{"--frame-step", "1e-300"}, "--frame-step needs seconds from 0.0001 to 1, not \"1e-300\""},
    {{"--frame-step", "0.00009"}, "--frame-step needs seconds from 0.0001 to 1, not \"0.00009\""},
    {{"--frame-step", "1.5"}, "--frame-step needs seconds from 0.0001 to 1, not \"1.5\""},
    {{"--frame-step", "inf"}, "--frame-step needs seconds from 0.0001 to 1, not \"inf\""},
    {{"--seed", "-1"}, "--seed needs a whole number, not \"-1\""},
    {{"--seed", "18446744073709551616"}, "--seed needs a whole number, not \"18446744073709551616\""},
    {{"--device-ram", "0"}, "--device-ram needs megabytes above 0, not \"0\""},
    {{"--device-ram", "2147483648"}, "--device-ram needs megabytes above 0, not \"2147483648\""},
    {{"--screenshot-after", "0"}, "--screenshot-after needs a number of frames, 1 or more, not \"0\""},
    {{"--clock", "2026-02-30T10:00:00"},
     "--clock needs a local time like 2026-12-29T10:00:00, not \"2026-02-30T10:00:00\""},
    {{"--bogus"}, "unknown option \"--bogus\""},
    {{"--reset-progress", "--script", "-"}, "--reset-progress only resets: start the game again afterwards"},
    {{"--autoplay", "--reset-progress"}, "--reset-progress only resets: start the game again afterwards"},
};

TEST(Options, ABadCommandLineNamesTheOption) {
    for (const BadCommandLine& c : badCommandLines) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::string error;
        EXPECT_FALSE(parseOptions(c.args, error).has_value());
        EXPECT_EQ(error, c.error);
    }
}

TEST(Options, GoodValuesAreKept) {
    std::string error;
    auto o = parseOptions({"--headless", "--frame-step", "0.0001", "--data-dir", "d", "--assets", "a",
                           "--script", "-", "--seed", "7", "--clock", "2026-12-29T10:00:00"},
                          error);
    ASSERT_TRUE(o.has_value()) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->frameStep, 0.0001);
    EXPECT_EQ(o->dataDir, "d");
    EXPECT_EQ(o->assetsDir, "a");
    EXPECT_EQ(o->script, "-");
    EXPECT_EQ(o->seed, 7u);
}

}  // namespace
}  // namespace kb::app
