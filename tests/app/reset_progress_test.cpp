// Starting over moves the stored progress aside, with its write-ahead log, only when the player says
// yes; the moved store still holds everything, and the next start finds no progress.
#include "app/reset_progress.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "engine/store/prefs.hpp"
#include "tests/support/headless_game.hpp"
#include "tests/support/temp_dir.hpp"

namespace kb::app {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> filesIn(const fs::path& dir, const std::string& start) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(start, 0) == 0) out.push_back(e.path());
    return out;
}

TEST(ResetProgress, MovesTheStoreAsideOnlyWhenThePlayerSaysYes) {
    struct Case {
        const char* name;
        std::optional<bool> dialog;  // the dialog's answer; nullopt: no dialog, the terminal asks
        const char* typed;
        bool moved;
    };
    const Case cases[] = {
        {"dialog yes", true, "", true},
        {"dialog no", false, "yes\n", false},  // the terminal is not asked once the dialog answered
        {"typed yes", std::nullopt, "yes\n", true},
        {"typed no", std::nullopt, "no\n", false},
        {"typed nothing", std::nullopt, "", false},
        {"typed y", std::nullopt, "y\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir("kerbside-reset");
        {
            PrefsStore store;
            ASSERT_TRUE(store.open(PrefsStore::fileIn(dir.path())));
            store.setInt("Level", 5);
            store.setInt("TotalCash", 4000);
        }
        std::istringstream in(c.typed);
        std::ostringstream out, err;
        const Ask ask = [&](const std::string&) { return c.dialog; };
        EXPECT_EQ(resetProgress(dir.path(), ask, in, out, err), 0) << err.str();

        PrefsStore after;
        const auto moved = filesIn(dir.path(), "prefs.sqlite.reset-");
        if (c.moved) {
            EXPECT_FALSE(fs::exists(PrefsStore::fileIn(dir.path())));
            ASSERT_EQ(moved.size(), 1u) << out.str();
            ASSERT_TRUE(after.open(moved[0]));
            EXPECT_EQ(after.getInt("Level"), 5);
            EXPECT_EQ(after.getInt("TotalCash"), 4000);
            EXPECT_NE(out.str().find(moved[0].string()), std::string::npos) << "says where it went";
        } else {
            EXPECT_TRUE(moved.empty());
            ASSERT_TRUE(after.open(PrefsStore::fileIn(dir.path())));
            EXPECT_EQ(after.getInt("Level"), 5);
        }
    }
}

// A reset while a game runs on the same folder would move the store from under it, and that game's
// later writes with it: it is refused, with a clear message, until the game has ended.
TEST(ResetProgress, IsRefusedWhileAGameRunsOnTheFolder) {
    test::QuietLog quiet;
    auto game = std::make_unique<test::HeadlessGame>();
    ASSERT_TRUE(game->app->start());
    const fs::path dir = game->data.path();
    game->app->prefs().setInt("Level", 4);
    const Ask yes = [](const std::string&) { return std::optional<bool>(true); };
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running ? "while the game runs" : "after it ended");
        if (!running) game->app.reset();
        std::istringstream in;
        std::ostringstream out, err;
        EXPECT_EQ(resetProgress(dir, yes, in, out, err), running ? 1 : 0) << err.str();
        EXPECT_EQ(fs::exists(PrefsStore::fileIn(dir)), running);
        EXPECT_EQ(filesIn(dir, "prefs.sqlite.reset-").size(), running ? 0u : 1u);
        if (running) {
            EXPECT_EQ(err.str(), "kerbside: a game is running on " + dir.string() +
                                     ": close it first, then reset (your progress is kept as it was)\n");
        }
    }
}

TEST(ResetProgress, NothingToResetAsksNothing) {
    test::TempDir dir("kerbside-reset");
    bool asked = false;
    std::istringstream in("yes\n");
    std::ostringstream out, err;
    const Ask ask = [&](const std::string&) {
        asked = true;
        return std::optional<bool>(true);
    };
    EXPECT_EQ(resetProgress(dir.path() / "never-played", ask, in, out, err), 0);
    EXPECT_FALSE(asked);
    EXPECT_NE(out.str().find("nothing to reset"), std::string::npos);
}

}  // namespace
}  // namespace kb::app
