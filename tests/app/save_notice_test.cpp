// The banner that tells the player progress cannot be saved: shown once when saving stops, for a few
// seconds, and again only after the store has saved in between; saving again is said too.
#include "app/save_notice.hpp"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <memory>

#include "engine/render/draw2d.hpp"
#include "tests/support/headless_game.hpp"

namespace kb::app {
namespace {

bool drawsText(const SaveNotice& notice) {
    RecordingDraw2D d;
    notice.draw(d);
    for (const auto& c : d.calls) {
        if (c.kind == "text" && c.text == notice.text()) return true;
    }
    return false;
}

TEST(SaveNotice, ShowsOncePerTimeTheStoreStopsSavingAndAgainWhenItSaves) {
    struct Step {
        PrefsStatus status;
        double seconds;
        const char* shown;  // the banner's text, or nullptr
    };
    const char* cannot = SaveNotice::kText;
    const char* saved = SaveNotice::kSavedText;
    const Step steps[] = {
        {PrefsStatus::Saving, 0.1, nullptr},
        {PrefsStatus::NotSaving, 0.1, cannot},
        {PrefsStatus::NotSaving, SaveNotice::kShownSeconds - 0.5, cannot},
        {PrefsStatus::NotSaving, 1.0, nullptr},   // its time is up
        {PrefsStatus::NotSaving, 30.0, nullptr},  // and it does not come back while nothing changed
        {PrefsStatus::Saving, 0.1, saved},        // saved again: the player is told
        {PrefsStatus::Saving, SaveNotice::kShownSeconds, nullptr},
        {PrefsStatus::NotSaving, 0.1, cannot},  // saving stopped again: news
        {PrefsStatus::Saving, 0.1, saved},      // saved again before its time was up
    };
    SaveNotice notice;
    int i = 0;
    for (const Step& s : steps) {
        notice.update(s.status, s.seconds);
        EXPECT_EQ(notice.shown(), s.shown != nullptr) << "step " << i;
        EXPECT_EQ(drawsText(notice), s.shown != nullptr) << "step " << i;
        if (s.shown) {
            EXPECT_STREQ(notice.text(), s.shown) << "step " << i;
        }
        ++i;
    }
    // A store in memory by choice (tests, no data folder) never saves, and that is no news.
    SaveNotice memory;
    memory.update(PrefsStatus::Memory, 0.1);
    EXPECT_FALSE(memory.shown());
}

}  // namespace
}  // namespace kb::app

namespace kb::app {
namespace {

// Progress the store had to keep in memory (another program held the file's lock during a level) is
// saved without waiting for a later write: on a frame once the lock is free, or at the end of the game
// at the latest, and the player is told it is saved again.
TEST(SaveNotice, ProgressKeptInMemoryIsSavedOnALaterFrameOrAtExit) {
    for (const bool atExit : {false, true}) {
        SCOPED_TRACE(atExit ? "at exit" : "on a frame");
        test::QuietLog quiet;
        auto game = std::make_unique<test::HeadlessGame>();
        ASSERT_TRUE(game->app->start());
        const std::string file = PrefsStore::fileIn(game->data.path()).string();
        sqlite3* holder = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        PrefsStore& prefs = game->app->prefs();
        EXPECT_TRUE(prefs.setInt("TotalCash", 1000));  // a level's pay, while the lock is held
        EXPECT_EQ(prefs.status(), PrefsStatus::NotSaving);
        game->app->frame();  // the player is told it cannot be saved
        EXPECT_STREQ(game->app->saveNotice().text(), SaveNotice::kText);
        ASSERT_EQ(sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        if (atExit) {
            game.reset();
        } else {
            prefs.setRetryInterval(std::chrono::milliseconds(0));
            game->app->frame();
            EXPECT_EQ(prefs.status(), PrefsStatus::Saving);
            EXPECT_STREQ(game->app->saveNotice().text(), SaveNotice::kSavedText);
            EXPECT_TRUE(game->app->saveNotice().shown());
        }
        sqlite3_stmt* q = nullptr;
        ASSERT_EQ(
            sqlite3_prepare_v2(holder, "SELECT value FROM prefs WHERE key = 'TotalCash'", -1, &q, nullptr),
            SQLITE_OK);
        ASSERT_EQ(sqlite3_step(q), SQLITE_ROW) << "the level's cash never reached the file";
        EXPECT_EQ(sqlite3_column_int(q, 0), 1000);
        sqlite3_finalize(q);
        sqlite3_close(holder);
    }
}

}  // namespace
}  // namespace kb::app
