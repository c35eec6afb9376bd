// The command line: a value that is missing, empty or out of range is an error that names the option,
// never a quiet fall-back to a default (an empty --data-dir once meant the home folder's data).
#include "app/options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kb::app {
namespace {

// Passes argument lists straight to parseOptions, without starting a game, and checks the optional
// Options and the error text that come back. A table of bad lines, run by one test, pins the exact
// messages. The other tests check that given values arrive unchanged and that the remaining
// settings get defaults, some of which depend on whether the command line leaves a player at a
// window.
struct BadCommandLine {
    // As parseOptions takes them: the program's own name is not among them.
    std::vector<std::string> args;
    // The whole message, compared for equality, so a change of wording or of a limit in the parser
    // has to be made here too.
    const char* error;
};

// Many rows sit just past a limit: 18446744073709551616 is 2^64, one more than an unsigned 64-bit
// number holds, and 2147483648 is 2^31, one more than a signed 32-bit one holds. "nan" needs its
// own row because it compares false with both ends of a range, so a test for "too small or too
// large" alone would let it pass. "fill=1," leaves an empty pair after the comma, which is what
// the message quotes.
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
    {{"--clock", "2262-04-11T23:47:16"},
     "--clock needs a time from 1900-01-01T00:00:00 to 2199-12-31T23:59:59 (the dates the game counts), not "
     "\"2262-04-11T23:47:16\""},
    {{"--clock", "1677-09-21T00:25:31"},
     "--clock needs a time from 1900-01-01T00:00:00 to 2199-12-31T23:59:59 (the dates the game counts), not "
     "\"1677-09-21T00:25:31\""},
    {{"--bogus"}, "unknown option \"--bogus\""},
    {{"--reset-progress", "--script", "-"}, "--reset-progress only resets: start the game again afterwards"},
    {{"--autoplay", "--reset-progress"}, "--reset-progress only resets: start the game again afterwards"},
    {{"--adnet", ""}, "--adnet needs a value, not an empty text"},
    {{"--adnet", "fill"}, "--adnet needs key=value pairs, not \"fill\""},
    {{"--adnet", "fill=1,"}, "--adnet needs key=value pairs, not \"\""},
    {{"--adnet", "fill=2"}, "--adnet fill needs 1 or 0, not \"2\""},
    {{"--adnet", "latency=-0.5"}, "--adnet latency needs seconds from 0 to 600, not \"-0.5\""},
    {{"--adnet", "latency=nan"}, "--adnet latency needs seconds from 0 to 600, not \"nan\""},
    {{"--adnet", "expiry=1s"}, "--adnet expiry needs seconds from 0 to 86400, not \"1s\""},
    {{"--adnet", "colour=red"},
     "--adnet unknown key \"colour\" (fill, latency, loaderror, showerror, expiry, button, close, cap, "
     "capstart)"},
    {{"--consent", "status=maybe"},
     "--consent status needs one of unknown, notrequired, required, obtained (or 0 to 3), not \"maybe\""},
    {{"--consent", "error=form"},
     "--consent error needs one of none, update, load, show (or 0 to 3), not \"form\""},
    {{"--consent", "answer=later"},
     "--consent answer needs one of consent, decline, wait (or 0 to 2), not \"later\""},
    {{"--analytics", "status=8"},
     "--analytics status needs one of available, disabled, invalid, missing, permission, updaterequired, "
     "updating, other (or 0 to 7), not \"8\""},
    {{"--analytics", "=3"}, "--analytics needs key=value pairs, not \"=3\""},
    {{"--adnet", "fill=0,latency=1,fill=1"}, "--adnet gives \"fill\" twice in one list"},
    {{"--consent", "status=required", "--consent", "status=obtained,status=unknown"},
     "--consent gives \"status\" twice in one list"},
    {{"--analytics", "status=missing", "--analytics", "colour=red"},
     "--analytics unknown key \"colour\" (status, latency)"},
};

TEST(Options, ABadCommandLineNamesTheOption) {
    for (const BadCommandLine& c : badCommandLines) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // New for every row, so a message left by an earlier row cannot satisfy this one.
        std::string error;
        EXPECT_FALSE(parseOptions(c.args, error).has_value());
        EXPECT_EQ(error, c.error);
    }
}

TEST(Options, GoodValuesAreKept) {
    std::string error;
    // 0.0001 is the lowest frame step allowed, so this also shows that the limit itself is
    // accepted, where the table refuses 0.00009. The "-" after --script must be taken as its value
    // although it starts with a dash.
    auto o = parseOptions({"--headless", "--frame-step", "0.0001", "--data-dir", "d", "--assets", "a",
                           "--script", "-", "--seed", "7", "--clock", "2026-12-29T10:00:00"},
                          error);
    // An ASSERT, because reading through an empty optional below would be undefined behaviour.
    ASSERT_TRUE(o.has_value()) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->frameStep, 0.0001);
    EXPECT_EQ(o->dataDir, "d");
    EXPECT_EQ(o->assetsDir, "a");
    EXPECT_EQ(o->script, "-");
    EXPECT_EQ(o->seed, 7u);
    EXPECT_EQ(o->fullscreen, std::nullopt) << "neither: the stored choice holds";
    // Only the first element names std::pair: the list's element type is deduced from it, and the
    // second pair of braces is converted to that type.
    for (const auto& [arg, on] : {std::pair{"--fullscreen", true}, {"--windowed", false}}) {
        SCOPED_TRACE(arg);
        auto f = parseOptions({arg}, error);
        ASSERT_TRUE(f.has_value()) << error;
        // Compared as an optional, so that --windowed must give a stored false and not an empty
        // value, which would stand for no choice on the command line.
        EXPECT_EQ(f->fullscreen, std::optional<bool>(on));
    }
}

TEST(Options, TheStandInSdksGetTheirSettingsOverDefaultsForWhoeverPlays) {
    std::string error;
    // --headless comes last on purpose of the check below: the consent answer must get its default
    // for a run without a player even though --consent was read earlier, and the keys given there
    // must survive.
    auto o = parseOptions({"--adnet", "fill=0,latency=2.5,close=4", "--consent", "status=required,error=load",
                           "--analytics", "status=missing", "--headless"},
                          error);
    ASSERT_TRUE(o.has_value()) << error;
    EXPECT_FALSE(o->adnet.fill);
    EXPECT_EQ(o->adnet.latency, 2.5);
    EXPECT_EQ(o->adnet.autoClose, 4);
    EXPECT_EQ(o->adnet.expiry, 3600) << "what is not given keeps its default";
    // Names become their position in the list that the error message prints, counted from 0:
    // unknown 0, notrequired 1, required 2, obtained 3. The analytics status below works the same
    // way, with missing as 3.
    EXPECT_EQ(o->consent.status, 2);
    EXPECT_EQ(o->consent.error, consent::Settings::Fail::Load);
    EXPECT_EQ(o->consent.answer, consent::Settings::Answer::Consent) << "no player: the stand-in answers";
    EXPECT_EQ(o->analytics.status, 3);

    // A player at the window closes ads and answers the form with a tap.
    auto window = parseOptions({}, error);
    // The empty command line is the baseline for a player at a window; its defaults differ from
    // the headless ones above in the consent answer, which is Wait and not Consent.
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(window->adnet.autoClose, 0);
    EXPECT_EQ(window->consent.answer, consent::Settings::Answer::Wait);
    EXPECT_EQ(window->consent.status, 3) << "a normal run: consent obtained";
    EXPECT_TRUE(window->adnet.fill);
    // A repeated option adds its keys to the earlier ones; a later key wins.
    auto repeated = parseOptions(
        {"--adnet", "fill=0,latency=1", "--adnet", "latency=2", "--consent", "status=required", "--consent",
         "error=load", "--analytics", "status=missing", "--analytics", "latency=3", "--headless"},
        error);
    ASSERT_TRUE(repeated.has_value()) << error;
    EXPECT_FALSE(repeated->adnet.fill) << "fill=0 of the first --adnet is kept";
    // latency=2 replaces the 1 of the first --adnet. This holds across separate options only: the
    // same key twice within one list is refused, as the table of bad lines shows.
    EXPECT_EQ(repeated->adnet.latency, 2);
    EXPECT_EQ(repeated->consent.status, 2);
    EXPECT_EQ(repeated->consent.error, consent::Settings::Fail::Load);
    EXPECT_EQ(repeated->analytics.status, 3);
    EXPECT_EQ(repeated->analytics.latency, 3);
    // --script without --headless also counts as having no player to close an ad, so autoClose
    // defaults to 3 where the empty command line gives 0.
    auto scripted = parseOptions({"--script", "-"}, error);
    ASSERT_TRUE(scripted.has_value());
    EXPECT_EQ(scripted->adnet.autoClose, 3);
}

}  // namespace
}  // namespace kb::app
