// The stored keys: their names, types and absent values, read and written through the typed accessors.
#include "game/state/keys.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/engine_guards.hpp"

namespace kb::game {
namespace {

struct KeyRow {
    const char* name;
    PrefType type;
    std::function<std::string()> read;
    std::function<void()> write;  // writes a value other than the absent one
    std::string absent;
    std::string written;
};

TEST(StoredKeys, EachKeyReadsItsAbsentValueThenWhatWasWrittenUnderItsOwnType) {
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
    };
    for (const KeyRow& row : rows) {
        SCOPED_TRACE(row.name);
        kb::test::TempPrefs prefs;
        EXPECT_EQ(row.read(), row.absent);
        EXPECT_TRUE(prefs.store.all().empty()) << "reading writes nothing ahead of time";
        row.write();
        EXPECT_EQ(row.read(), row.written);
        auto entries = prefs.store.all();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].key, row.name);
        EXPECT_EQ(entries[0].type, row.type);
    }
}

TEST(StoredKeys, OnlyTheDateKeyIsTestedForPresence) {
    kb::test::TempPrefs prefs;
    EXPECT_FALSE(keys::SavedDate.exists());
    keys::SavedDate.set("");
    EXPECT_TRUE(keys::SavedDate.exists()) << "an empty date is still a stored one";
}

}  // namespace
}  // namespace kb::game
