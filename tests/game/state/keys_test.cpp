// The stored keys: their names, types and absent values, read and written through the typed accessors.
#include "game/state/keys.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "engine/platform/log.hpp"
#include "engine/store/player_prefs.hpp"
#include "tests/support/denied.hpp"
#include "tests/support/engine_guards.hpp"

namespace kb::game {
namespace {

// One stored key as the test sees it. Both values are compared as text so that int, float and text
// keys can share one table; std::to_string prints six decimals, so 0.25f is expected back as
// "0.250000".
struct KeyRow {
    const char* name;
    PrefType type;
    std::function<std::string()> read;
    std::function<void()> write;  // writes a value other than the absent one
    std::string absent;
    std::string written;
};

TEST(StoredKeys, EachKeyReadsItsAbsentValueThenWhatWasWrittenUnderItsOwnType) {
    // Nothing ties a row's written text to the value its write lambda stores, so the two have to
    // be changed together.
    const std::vector<KeyRow> rows = {
        {"TotalCash", PrefType::Int, [] { return std::to_string(keys::TotalCash.get()); },
         [] { keys::TotalCash.set(3500); }, "0", "3500"},
        {"Level", PrefType::Int, [] { return std::to_string(keys::Level.get()); }, [] { keys::Level.set(5); },
         "0", "5"},
        {"Snow", PrefType::Int, [] { return std::to_string(keys::Snow.get()); }, [] { keys::Snow.set(1); },
         "0", "1"},
        {"counter", PrefType::Int, [] { return std::to_string(keys::counter.get()); },
         [] { keys::counter.set(6); }, "0", "6"},
        {"Music", PrefType::Float, [] { return std::to_string(keys::Music.get()); },
         [] { keys::Music.set(0.25f); }, "0.000000", "0.250000"},
        {"Sound", PrefType::Float, [] { return std::to_string(keys::Sound.get()); },
         [] { keys::Sound.set(0.5f); }, "0.000000", "0.500000"},
        {"name", PrefType::Text, [] { return keys::name.get(); }, [] { keys::name.set("Ana"); }, "", "Ana"},
        {"Company", PrefType::Text, [] { return keys::Company.get(); },
         [] { keys::Company.set("Kerb & Co"); }, "", "Kerb & Co"},
        {"prof", PrefType::Int, [] { return std::to_string(keys::prof.get()); }, [] { keys::prof.set(2); },
         "0", "2"},
        {"p", PrefType::Int, [] { return std::to_string(keys::p.get()); }, [] { keys::p.set(3); }, "0", "3"},
        {"FirstTime", PrefType::Int, [] { return std::to_string(keys::FirstTime.get()); },
         [] { keys::FirstTime.set(1); }, "0", "1"},
        {"Rewards", PrefType::Float, [] { return std::to_string(keys::Rewards.get()); },
         [] { keys::Rewards.set(1.0f); }, "0.000000", "1.000000"},
        {"Rewardscore", PrefType::Float, [] { return std::to_string(keys::Rewardscore.get()); },
         [] { keys::Rewardscore.set(3.0f); }, "0.000000", "3.000000"},
        {"SavedDate", PrefType::Text, [] { return keys::SavedDate.get(); },
         [] { keys::SavedDate.set("29/12/2026 10:00:00"); }, "", "29/12/2026 10:00:00"},
        {"Language", PrefType::Text, [] { return keys::Language.get(); }, [] { keys::Language.set("pt_BR"); },
         "", "pt_BR"},
        {"Fullscreen", PrefType::Int, [] { return std::to_string(keys::Fullscreen.get()); },
         [] { keys::Fullscreen.set(1); }, "0", "1"},
    };
    for (const KeyRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A new store for every row: the check below for exactly one entry would count the keys of
        // earlier rows if they shared one.
        kb::test::TempPrefs prefs;
        // The read comes before the emptiness check on purpose, as it is the read that must not
        // leave a default value behind in the store.
        EXPECT_EQ(row.read(), row.absent);
        EXPECT_TRUE(prefs.store.all().empty()) << "reading writes nothing ahead of time";
        row.write();
        EXPECT_EQ(row.read(), row.written);
        auto entries = prefs.store.all();
        // An assertion that ends the test, since entries[0] below would be out of range on an
        // empty list.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].key, row.name);
        // The type is checked apart from the value, because a key that wrote and read through the
        // same wrong type would still give back the right text.
        EXPECT_EQ(entries[0].type, row.type);
    }
}

TEST(StoredKeys, OnlyTheDateKeyIsTestedForPresence) {
    kb::test::TempPrefs prefs;
    EXPECT_FALSE(keys::SavedDate.exists());
    // get() gives "" both for a date that was never stored and for an empty one, so exists() is
    // what tells the two apart.
    keys::SavedDate.set("");
    EXPECT_TRUE(keys::SavedDate.exists()) << "an empty date is still a stored one";
}

// Gives the errors logged since the last call with the same cursor, which moves on each time.
// Lines of other levels are passed over for good, so a test can count the errors of one step by
// itself.
std::vector<LogLine> errorsSince(std::size_t& cursor) {
    std::vector<LogLine> out;
    for (LogLine& l : Log::takeSince(cursor)) {
        if (l.level == LogLevel::Error) out.push_back(std::move(l));
    }
    return out;
}

// A balance that another program left as text, or below zero, reads as 0 and says so once; the
// game never stores a negative one.
TEST(StoredKeys, CashOfTheWrongTypeOrBelowZeroReadsAsNothingAndIsReported) {
    test::QuietLog quiet;
    kb::test::TempPrefs prefs;
    // Starting at the current total keeps lines logged before this point out of the first count.
    std::size_t cursor = Log::total();
    struct Case {
        const char* name;
        std::function<void()> store;
        const char* found;
    };
    // The values go straight into the store under the key's name, past the accessor, whose own
    // write could not leave a text, a float or a negative number there.
    const Case cases[] = {
        {"text", [&] { prefs.store.setString("TotalCash", "abc"); }, "\"abc\""},
        {"a float", [&] { prefs.store.setFloat("TotalCash", 12.5f); }, "12.5"},
        {"negative", [&] { prefs.store.setInt("TotalCash", -40); }, "-40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.store();
        EXPECT_EQ(keys::TotalCash.get(), 0);
        // The second read of the same bad value must stay silent: two reads, one error. The next
        // case stores a different bad value, which is reported anew.
        EXPECT_EQ(keys::TotalCash.get(), 0);
        const auto errs = errorsSince(cursor);
        ASSERT_EQ(errs.size(), 1u);
        EXPECT_NE(errs[0].text.find("\"TotalCash\""), std::string::npos) << errs[0].text;
        EXPECT_NE(errs[0].text.find(c.found), std::string::npos) << errs[0].text;
    }
    keys::TotalCash.set(-5);
    // The fallback of -1 differs from the expected 0, so a key that was missing altogether would
    // not pass for a stored zero.
    EXPECT_EQ(prefs.store.getInt("TotalCash", -1), 0);
    EXPECT_EQ(errorsSince(cursor).size(), 1u);
    keys::TotalCash.set(1000);
    EXPECT_EQ(keys::TotalCash.get(), 1000);
    EXPECT_TRUE(errorsSince(cursor).empty());
}

// Progress, livery and driver left out of their range by another program (or an old build) read as the
// nearer end, with one line naming the key and the value: "Level" 11 must not unlock every level quietly.
TEST(StoredKeys, ProgressLiveryAndDriverOutOfRangeReadAsTheNearerEndAndAreReported) {
    test::QuietLog quiet;
    kb::test::TempPrefs prefs;
    std::size_t cursor = Log::total();
    // The rows pin the ranges 0 to 10 for "Level", 0 to 6 for "counter" and 0 to 4 for "prof". The
    // line may be just the start of the message, as it is searched for within the logged text.
    const struct {
        const IntKey& key;
        int stored;
        int read;
        const char* line;
    } cases[] = {
        {keys::Level, 11, 10, "stored \"Level\" is 11, above 10; reading it as 10"},
        {keys::Level, std::numeric_limits<int>::max(), 10, "stored \"Level\" is 2147483647, above 10"},
        {keys::Level, -3, 0, "stored \"Level\" is -3, below 0; reading it as 0"},
        {keys::Snow, 40, 10, "stored \"Snow\" is 40, above 10"},
        {keys::counter, 7, 6, "stored \"counter\" is 7, above 6; reading it as 6"},
        {keys::counter, -1, 0, "stored \"counter\" is -1, below 0"},
        {keys::prof, 5, 4, "stored \"prof\" is 5, above 4; reading it as 4"},
        {keys::prof, -9, 0, "stored \"prof\" is -9, below 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key.name) + " " + std::to_string(c.stored));
        // Each case overwrites the key's last value. "Level" at 11 and then at the largest int
        // both read as 10, yet each must be reported, so the report follows the stored value and
        // not the result.
        prefs.store.setInt(c.key.name, c.stored);
        EXPECT_EQ(c.key.get(), c.read);
        EXPECT_EQ(c.key.get(), c.read) << "read again";
        const auto errs = errorsSince(cursor);
        ASSERT_EQ(errs.size(), 1u);
        EXPECT_NE(errs[0].text.find(c.line), std::string::npos) << errs[0].text;
    }
    // Values in range read as they are, silently.
    prefs.store.setInt("Level", 5);
    EXPECT_EQ(keys::Level.get(), 5);
    EXPECT_TRUE(errorsSince(cursor).empty());
    keys::counter.set(9);
    EXPECT_EQ(prefs.store.getInt("counter", -1), 6) << "a write out of range stores the nearer end";
}

// Levels completed while the store could not even read its file add to the player's progress once it
// can: the further level stays, and the cash earned and the days counted go on top of the stored ones.
TEST(StoredKeys, ProgressMadeWhileTheFileCouldNotBeReadAddsToTheStoredProgress) {
    namespace fs = std::filesystem;
    test::QuietLog quiet;
    kb::test::TempDir dir("kb-keys");
    const fs::path file = PrefsStore::fileIn(dir.path());
    {
        // Fills the file with earlier progress. The inner scope ends this store before the second
        // one opens the same file.
        PrefsStore store;
        ASSERT_TRUE(store.open(file));
        store.setInt("Level", 5);
        store.setInt("Snow", 2);
        store.setInt("TotalCash", 2500);
        store.setFloat("Rewardscore", 4.0f);
    }
    PrefsStore store;
    test::PrefsGuard inUse(store);
    // The store is told how to merge progress before it is first opened, ahead of all the writes
    // that will need merging.
    keys::keepProgress(store);
    // With no wait between attempts, the first write after access returns can open the file again
    // at once.
    store.setRetryInterval(std::chrono::milliseconds(0));
    // The level-complete sequences' writes, for city level 0 and then snow level 0.
    auto completeLevel = [](const IntKey& progress, int level) {
        // Completing level 0 asks for progress 1, and the larger value wins: a stored 5 stays 5.
        // The cash is read, raised and written back, so it counts from 0 while the file can't be
        // read.
        progress.set(std::max(progress.get(), level + 1));
        keys::TotalCash.set(keys::TotalCash.get() + 1000);
    };
    {
        using perms = fs::perms;
        // The file loses all its permissions while the folder stays usable. Access returns when
        // this object leaves the block, which the writes after it depend on.
        test::Denied denied({{dir.path(), perms::owner_all | perms::others_exec}, {file, perms::none}});
        if (!denied.usable()) GTEST_SKIP() << "cannot take away root's access here";
        EXPECT_FALSE(store.open(file));
        // Reads 0 and not the 5 in the file, since the store has nothing loaded.
        EXPECT_EQ(keys::Level.get(), 0);
        completeLevel(keys::Level, 0);
        EXPECT_EQ(keys::TotalCash.get(), 1000);
        keys::Rewardscore.set(keys::Rewardscore.get() + 1.0f);  // a daily reward found due
    }
    completeLevel(keys::Snow, 0);  // the file opens again on these writes
    EXPECT_EQ(store.status(), PrefsStatus::Saving);
    EXPECT_EQ(keys::Level.get(), 5);
    EXPECT_EQ(keys::Snow.get(), 2);
    // 2500 from the file, 1000 earned while it could not be read and 1000 from the snow level.
    // Taking the larger balance, as is done for levels, would lose cash here.
    EXPECT_EQ(keys::TotalCash.get(), 4500);
    EXPECT_EQ(keys::Rewardscore.get(), 5.0f);
}

}  // namespace
}  // namespace kb::game
