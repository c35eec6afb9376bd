// `kerbside --autoplay` plays the game from a fresh data folder as a player would, through every level,
// and says how each went; a level it cannot finish in time fails the run with a line that says so.
// The binary itself runs, as a user starts it.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.hpp"

namespace kb::app {
namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
    std::vector<std::string> lines;  // of out
};

// Runs kerbside with `args` in a data folder of its own (unless `dataDir` is false), after `env` (a
// command that sets its environment), if given.
Outcome kerbside(const std::string& args, const std::string& env = "", bool dataDir = true) {
    test::TempDir data("kerbside-autoplay");
    const std::string errFile = (data.path() / "stderr.txt").string();
    const std::string command = env + KERBSIDE_BINARY +
                                (dataDir ? " --data-dir " + data.path().string() : "") + " " + args + " 2>" +
                                errFile;
    Outcome r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream e(errFile);
    r.err.assign(std::istreambuf_iterator<char>(e), {});
    std::istringstream lines(r.out);
    for (std::string l; std::getline(lines, l);) r.lines.push_back(l);
    return r;
}

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.rfind(prefix, 0) == 0;
}

TEST(Autoplay, PlaysEveryLevelOfBothCampaignsInOrderFromAFreshDataFolder) {
    const Outcome r = kerbside("--headless --autoplay");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_EQ(r.lines.size(), 21u) << r.out;
    // The city's ten levels, then the snow's; both pay into the one cash total.
    for (int i = 0; i < 20; ++i) {
        const std::string& line = r.lines[static_cast<std::size_t>(i)];
        const std::string campaign = i < 10 ? "city" : "snow";
        const int k = i % 10 + 1;
        int number = 0, end = 0;
        long long cash = 0;
        double driving = 0, game = 0, wall = 0;
        ASSERT_EQ(std::sscanf(
                      line.c_str(),
                      (campaign + " level %d: completed, driving %lf s, cash %lld (game %lf s, wall %lf s)%n")
                          .c_str(),
                      &number, &driving, &cash, &game, &wall, &end),
                  5)
            << line;
        EXPECT_EQ(static_cast<std::size_t>(end), line.size()) << line;
        EXPECT_EQ(number, k) << line;
        EXPECT_EQ(cash, 1000 * (i + 1)) << "each level pays 1000: " << line;
        // The stops alone take more than half a minute; the whole level is well within the limit.
        EXPECT_GT(driving, 30) << line;
        EXPECT_LE(driving, game) << line;
    }
    EXPECT_TRUE(startsWith(r.lines.back(),
                           "autoplay: done, 20 of 20 levels completed (city 10 of 10, snow 10 of 10) in "))
        << r.lines.back();
}

// A run that cannot go on ends there with exit status 1: a line that says why, and a summary of what
// was completed.
struct Failure {
    const char* name;
    const char* args;
    const char* why;      // the start of the first line
    const char* detail;   // found in the first line
    const char* summary;  // the start of the second
};

class AutoplayFailure : public testing::TestWithParam<Failure> {};

TEST_P(AutoplayFailure, EndsTheRunWithALineThatSaysWhy) {
    const Failure& c = GetParam();
    const Outcome r = kerbside(c.args);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    ASSERT_EQ(r.lines.size(), 2u) << r.out;
    EXPECT_TRUE(startsWith(r.lines[0], c.why)) << r.lines[0];
    EXPECT_NE(r.lines[0].find(c.detail), std::string::npos) << r.lines[0];
    EXPECT_TRUE(startsWith(r.lines[1], c.summary)) << r.lines[1];
}

INSTANTIATE_TEST_SUITE_P(
    Runs, AutoplayFailure,
    testing::Values(Failure{"ALevelPastTheTimeLimit", "--headless --autoplay --autoplay-limit 20",
                            "city level 1: not completed within 20.0 s of game time (driving for ",
                            "the bus is at (", "autoplay: FAILED, 0 levels completed (city 0 of 10, snow 0)"},
                    // Another game's scenes: the first screen has no row.
                    Failure{"AScreenWithoutARow",
                            "--headless --autoplay --assets " KERBSIDE_SOURCE_DIR
                            "/tests/scripts/engine-demo",
                            "autoplay does not know how to play the screen \"Demo\"", "",
                            "autoplay: FAILED, 0 levels completed"}),
    [](const testing::TestParamInfo<Failure>& i) { return std::string(i.param.name); });

// Without --data-dir a demo plays in a folder of its own and removes it: the player's saved game
// (their progress and cash) is not touched.
TEST(Autoplay, WithoutADataFolderItLeavesThePlayersOwnAlone) {
    test::TempDir home("kerbside-home"), tmp("kerbside-tmp");
    const Outcome r =
        kerbside("--headless --autoplay --autoplay-limit 10",
                 "env XDG_DATA_HOME=" + home.path().string() + " TMPDIR=" + tmp.path().string() + " ", false);
    EXPECT_EQ(r.status, 1) << "the first level takes longer than 10 s: " << r.out << r.err;
    EXPECT_FALSE(std::filesystem::exists(home.path() / "kerbside")) << "the player's data folder was used";
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path())) << "the run's own folder was left behind";
}

// Where there is no display, autoplay headless is the way to see the game play: kerbside says so.
TEST(Autoplay, WithoutADisplayKerbsideNamesTheHeadlessWays) {
    const Outcome r = kerbside("--autoplay", "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 ");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot open a window"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("use --headless to play without one"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--headless --autoplay to have the game play every level"), std::string::npos)
        << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
}

struct RefusedLine {
    const char* name;
    const char* args;
    const char* error;
};

class AutoplayCommandLine : public testing::TestWithParam<RefusedLine> {};

TEST_P(AutoplayCommandLine, IsRefusedWithAReason) {
    const Outcome r = kerbside(GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(GetParam().error), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--autoplay "), std::string::npos) << "the usage lists --autoplay: " << r.err;
    EXPECT_TRUE(r.out.empty()) << "nothing was played: " << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Bad, AutoplayCommandLine,
    testing::Values(RefusedLine{"WithAScript", "--headless --autoplay --script -",
                                "--autoplay plays the game itself: it cannot also run --script"},
                    RefusedLine{"AfterAScript", "--headless --script - --autoplay",
                                "cannot also run --script"},
                    RefusedLine{"WithATimeLimitOfZero", "--headless --autoplay --autoplay-limit 0",
                                "--autoplay-limit needs game seconds above 0"},
                    RefusedLine{"WithATimeLimitWithoutItsValue", "--headless --autoplay --autoplay-limit",
                                "--autoplay-limit needs a value"}),
    [](const testing::TestParamInfo<RefusedLine>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kb::app
