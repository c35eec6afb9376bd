#include "engine/store/prefs.hpp"
#include "tests/support/denied.hpp"
#include "tests/support/engine_guards.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/log.hpp"

namespace kb {
namespace {

namespace fs = std::filesystem;

// A fresh data folder per test, with the log captured.
class PrefsTest : public testing::Test {
protected:
    void SetUp() override {
        cursor_ = Log::total();
        file_ = PrefsStore::fileIn(dir_);
    }

    std::vector<LogLine> errors() {
        std::vector<LogLine> out;
        for (LogLine& l : Log::takeSince(cursor_)) {
            if (l.level == LogLevel::Error) out.push_back(std::move(l));
        }
        return out;
    }
    // Files in the data folder whose names start with `prefix`.
    std::vector<fs::path> filesStartingWith(const std::string& prefix) const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir_)) {
            if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    test::QuietLog quietLog_;
    const test::TempDir tmp_{"kb-prefs"};

    const fs::path dir_ = tmp_.path();
    fs::path file_;
    std::size_t cursor_ = 0;
};

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs SQL on the file through a connection of its own, as another program would.
void rawExec(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

TEST_F(PrefsTest, ReadsAreTypedAndOtherTypesGiveTheDefault) {
    PrefsStore store;
    ASSERT_TRUE(store.open(file_));
    store.setInt("coins", 250);
    store.setFloat("volume", 0.35f);
    store.setString("name", "Driver");

    struct Case {
        const char* key;
        std::optional<int> asInt;
        std::optional<float> asFloat;
        std::optional<std::string> asString;
    };
    const Case cases[] = {
        {"coins", 250, std::nullopt, std::nullopt},
        {"volume", std::nullopt, 0.35f, std::nullopt},
        {"name", std::nullopt, std::nullopt, "Driver"},
        {"absent", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(store.getInt(c.key, -7), c.asInt.value_or(-7)) << c.key;
        EXPECT_EQ(store.getInt(c.key), c.asInt.value_or(0)) << c.key;
        EXPECT_EQ(store.getFloat(c.key, 9.5f), c.asFloat.value_or(9.5f)) << c.key;
        EXPECT_EQ(store.getString(c.key, "def"), c.asString.value_or("def")) << c.key;
        EXPECT_EQ(store.getString(c.key), c.asString.value_or("")) << c.key;
        EXPECT_EQ(store.hasKey(c.key), std::string(c.key) != "absent") << c.key;
    }

    // A write with another type replaces the type as well as the value.
    store.setString("coins", "many");
    EXPECT_EQ(store.getInt("coins", -1), -1);
    EXPECT_EQ(store.getString("coins"), "many");
    store.setInt("coins", 0);
    EXPECT_EQ(store.getInt("coins", -1), 0);  // a stored zero is not the default
    EXPECT_EQ(store.getString("coins", "def"), "def");

    EXPECT_TRUE(store.remove("coins"));
    EXPECT_FALSE(store.hasKey("coins"));
    EXPECT_EQ(store.getInt("coins", 3), 3);
    EXPECT_TRUE(store.removeAll());
    EXPECT_TRUE(store.all().empty());
    // Reading a key with another type than it holds is reported (a case of its own below).
    for (const LogLine& e : errors()) {
        EXPECT_TRUE(e.text.find("\"coins\"") != std::string::npos ||
                    e.text.find("\"volume\"") != std::string::npos ||
                    e.text.find("\"name\"") != std::string::npos)
            << e.text;
    }
}

// A value another program (or an older game) left under the wrong type reads as absent, and the log
// says which key held what, once, until the key is written again.
TEST_F(PrefsTest, WrongTypedValuesReadAsAbsentAndAreReportedOnce) {
    {
        PrefsStore store;
        ASSERT_TRUE(store.open(file_));
    }
    rawExec(file_,
            "INSERT INTO prefs VALUES('TotalCash', 3, 'lots'), ('Level', 1, 'abc'), ('Music', 2, 'loud'),"
            "('Snow', 1, 2.5), ('odd', 7, 'x'), ('raw', 3, x'00ff'), ('Sound', 1, 4)");
    struct Case {
        const char* key;
        std::function<std::string(PrefsStore&)> read;
        std::string absent;
        const char* found;  // in the error line
    };
    const Case cases[] = {
        {"TotalCash", [](PrefsStore& s) { return std::to_string(s.getInt("TotalCash", -1)); }, "-1",
         "holds a string (\"lots\"), not an int"},
        {"Level", [](PrefsStore& s) { return std::to_string(s.getInt("Level", -1)); }, "-1",
         "holds \"abc\" stored as an int"},
        {"Music", [](PrefsStore& s) { return std::to_string(s.getFloat("Music", -1)); }, "-1.000000",
         "holds \"loud\" stored as a float"},
        {"Snow", [](PrefsStore& s) { return std::to_string(s.getInt("Snow", -1)); }, "-1",
         "holds 2.5 stored as an int"},
        {"odd", [](PrefsStore& s) { return s.getString("odd", "def"); }, "def", "a value of unknown type 7"},
        {"raw", [](PrefsStore& s) { return s.getString("raw", "def"); }, "def",
         "binary data stored as a string"},
        {"Sound", [](PrefsStore& s) { return std::to_string(s.getFloat("Sound", -1)); }, "-1.000000",
         "holds an int (4), not a float"},
    };
    PrefsStore store;
    ASSERT_TRUE(store.open(file_));
    errors();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.read(store), c.absent);
        EXPECT_EQ(c.read(store), c.absent);
        const auto errs = errors();
        ASSERT_EQ(errs.size(), 1u) << "once, however often it is read";
        EXPECT_NE(errs[0].text.find("\"" + std::string(c.key) + "\""), std::string::npos) << errs[0].text;
        EXPECT_NE(errs[0].text.find(c.found), std::string::npos) << errs[0].text;
    }
    // Written again, it reads back; wrong again later, it is reported again.
    store.setInt("Level", 3);
    EXPECT_EQ(store.getInt("Level"), 3);
    store.setString("Level", "x");
    EXPECT_EQ(store.getInt("Level", -1), -1);
    EXPECT_EQ(errors().size(), 1u);
}

TEST_F(PrefsTest, ValuesSurviveReopeningBitForBit) {
    const int ints[] = {0, -1, 1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    const float floats[] = {0.1f,
                            -2.5e-3f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::lowest(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    const std::string texts[] = {"", "plain", std::string("with\0nul", 8), "line\nbreak",
                                 std::string(100000, 'x')};
    {
        PrefsStore store;
        ASSERT_TRUE(store.open(file_));
        for (std::size_t i = 0; i < std::size(ints); ++i) store.setInt("i" + std::to_string(i), ints[i]);
        for (std::size_t i = 0; i < std::size(floats); ++i)
            store.setFloat("f" + std::to_string(i), floats[i]);
        for (std::size_t i = 0; i < std::size(texts); ++i) store.setString("s" + std::to_string(i), texts[i]);
    }
    PrefsStore store;
    ASSERT_TRUE(store.open(file_));
    for (std::size_t i = 0; i < std::size(ints); ++i)
        EXPECT_EQ(store.getInt("i" + std::to_string(i), 42), ints[i]);
    for (std::size_t i = 0; i < std::size(floats); ++i) {
        const float got = store.getFloat("f" + std::to_string(i), 42.0f);
        if (std::isnan(floats[i])) {
            EXPECT_TRUE(std::isnan(got)) << i;
        } else {
            EXPECT_EQ(got, floats[i]) << i;
        }
    }
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        EXPECT_EQ(store.getString("s" + std::to_string(i), "def"), texts[i]) << i;
    }
    EXPECT_TRUE(errors().empty());
}

TEST_F(PrefsTest, AnyKeyIsStoredAsData) {
    const std::string keys[] = {
        "",
        "plain",
        "it's",
        "say \"hi\"",
        "'; DROP TABLE prefs; --",
        "Robert'); DELETE FROM prefs; --",
        "?1",
        ":name",
        "%_*",
        "ключ",
        "キー",
        "🚌",
        std::string("nul\0inside", 10),
        std::string("nul\0other", 9),
        "trailing space ",
        "TRAILING SPACE ",
    };
    {
        PrefsStore store;
        ASSERT_TRUE(store.open(file_));
        for (std::size_t i = 0; i < std::size(keys); ++i) store.setInt(keys[i], static_cast<int>(i) + 100);
    }
    PrefsStore store;
    ASSERT_TRUE(store.open(file_));
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        EXPECT_TRUE(store.hasKey(keys[i])) << i;
        EXPECT_EQ(store.getInt(keys[i]), static_cast<int>(i) + 100) << i;
    }
    EXPECT_FALSE(store.hasKey("nul"));  // a key is not cut at a NUL byte
    EXPECT_FALSE(store.hasKey("it"));

    // all() lists every key once, sorted by bytes.
    std::vector<std::string> sorted(std::begin(keys), std::end(keys));
    std::sort(sorted.begin(), sorted.end());
    const auto entries = store.all();
    ASSERT_EQ(entries.size(), sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(entries[i].key, sorted[i]) << i;
    EXPECT_TRUE(errors().empty());
}

TEST_F(PrefsTest, AllListsTypesAndValuesSortedByKey) {
    PrefsStore store;
    ASSERT_TRUE(store.open(file_));
    store.setString("b", "two");
    store.setFloat("a", 1.5f);
    store.setInt("c", 3);
    store.setInt("B", 4);
    const std::vector<PrefsStore::Entry> expected = {
        {"B", PrefType::Int, 4},
        {"a", PrefType::Float, 1.5f},
        {"b", PrefType::Text, std::string("two")},
        {"c", PrefType::Int, 3},
    };
    EXPECT_EQ(store.all(), expected);
}

// Another program may have edited the file: values out of range or of an unknown type must not
// crash a read or leak into typed reads.
TEST_F(PrefsTest, HandEditedRowsReadSafely) {
    {
        PrefsStore store;
        ASSERT_TRUE(store.open(file_));
    }
    rawExec(file_,
            "INSERT INTO prefs VALUES('big', 1, 99999999999), ('small', 1, -99999999999),"
            "('odd', 7, 'x'), ('textint', 1, '12'), ('nullstr', 3, NULL)");
    PrefsStore store;
    ASSERT_TRUE(store.open(file_));
    EXPECT_EQ(store.getInt("big"), std::numeric_limits<int>::max());
    EXPECT_EQ(store.getInt("small"), std::numeric_limits<int>::min());
    EXPECT_EQ(store.getInt("odd", 5), 5);
    EXPECT_EQ(store.getString("odd", "def"), "def");
    EXPECT_EQ(store.getInt("textint"), 12);
    EXPECT_EQ(store.getString("nullstr", "def"), "");
    for (const auto& e : store.all()) EXPECT_NE(e.key, "odd");
}

TEST_F(PrefsTest, AcknowledgedWritesSurviveACrashedProcess) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Writes, then dies without closing the store: no destructor, no checkpoint.
        PrefsStore store;
        const bool ok = store.open(file_) && store.setInt("level", 7) &&
                        store.setString("bus", "double-decker") && store.setFloat("best", 61.25f) &&
                        store.setInt("level", 8);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    PrefsStore first;
    ASSERT_TRUE(first.open(file_));
    EXPECT_EQ(first.getInt("level"), 8);
    EXPECT_EQ(first.getString("bus"), "double-decker");
    EXPECT_EQ(first.getFloat("best"), 61.25f);

    // Two stores on one file see each other's writes at once.
    PrefsStore second;
    ASSERT_TRUE(second.open(file_));
    second.setInt("level", 9);
    EXPECT_EQ(first.getInt("level"), 9);
    first.save();
    EXPECT_EQ(second.getInt("level"), 9);
    EXPECT_TRUE(errors().empty());
}

TEST_F(PrefsTest, DamagedFileIsMovedAsideAndReplacedByAnEmptyStore) {
    // A real store file whose pages after the first are overwritten.
    auto damagedDatabase = [this] {
        {
            PrefsStore store;
            EXPECT_TRUE(store.open(file_));
            for (int i = 0; i < 300; ++i) store.setString("key" + std::to_string(i), std::string(200, 'v'));
        }
        std::string bytes = readAll(file_);
        EXPECT_GT(bytes.size(), 8192u);
        std::memset(bytes.data() + 4096, 0xff, bytes.size() - 4096);
        writeAll(file_, bytes);
    };
    struct Case {
        const char* name;
        std::function<void()> damage;
        const char* reason;  // part of the error line
    };
    const Case cases[] = {
        {"garbage", [this] { writeAll(file_, std::string(5000, 'g')); }, "not a database"},
        {"garbage with a log",
         [this] {
             writeAll(file_, "not a database at all");
             writeAll(fs::path(file_.string() + "-wal"), "stale log");
         },
         "not a database"},
        {"damaged pages", damagedDatabase, ""},
        {"wrong layout", [this] { rawExec(file_, "CREATE TABLE prefs(name TEXT, data BLOB)"); },
         "unexpected columns"},
        // Writes to these would fail for good: saved nowhere, session after session.
        {"no primary key",
         [this] { rawExec(file_, "CREATE TABLE prefs(key TEXT, type INTEGER NOT NULL, value)"); },
         "no primary key"},
        {"a view",
         [this] {
             rawExec(file_,
                     "CREATE TABLE t(k, t, v); CREATE VIEW prefs AS SELECT k AS key, t AS type, v AS value "
                     "FROM t");
         },
         "prefs is a view"},
        {"a trigger",
         [this] {
             rawExec(file_,
                     "CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value);"
                     "CREATE TRIGGER no BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END");
         },
         "triggers"},
        // Found by fuzzing: the key index has lost rows that the table still holds. A quick check
        // passes it, and a write then lands in a row that reads never find again.
        {"index out of step with its table",
         [this] {
             rawExec(file_,
                     "CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value);"
                     "CREATE TABLE other(key TEXT PRIMARY KEY);"
                     "INSERT INTO prefs VALUES ('Level', 1, 3), ('TotalCash', 1, 4000);"
                     "INSERT INTO other VALUES ('a'), ('b');"
                     "PRAGMA writable_schema = ON;"
                     "UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM sqlite_master WHERE name ="
                     " 'sqlite_autoindex_other_1') + (SELECT rootpage FROM sqlite_master WHERE name ="
                     " 'sqlite_autoindex_prefs_1') - rootpage WHERE name IN ('sqlite_autoindex_prefs_1',"
                     " 'sqlite_autoindex_other_1');");
         },
         "integrity check failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        const bool wasFile = fs::is_regular_file(file_);
        const std::string before = wasFile ? readAll(file_) : "";
        const bool hadWal = fs::exists(file_.string() + "-wal");
        const std::string walBefore = hadWal ? readAll(file_.string() + "-wal") : "";
        errors();

        PrefsStore store;
        EXPECT_TRUE(store.open(file_));
        EXPECT_TRUE(store.persistent());
        EXPECT_TRUE(store.all().empty());

        const auto errs = errors();
        ASSERT_EQ(errs.size(), 1u);
        EXPECT_NE(errs[0].text.find(file_.string()), std::string::npos) << errs[0].text;
        EXPECT_NE(errs[0].text.find(c.reason), std::string::npos) << errs[0].text;

        // The old bytes are kept next to it, untouched, log included.
        const auto aside = filesStartingWith("prefs.sqlite.corrupt-");
        std::vector<fs::path> mains;
        for (const auto& p : aside) {
            const std::string n = p.filename().string();
            if (!n.ends_with("-wal") && !n.ends_with("-shm")) mains.push_back(p);
        }
        ASSERT_EQ(mains.size(), 1u);
        EXPECT_NE(errs[0].text.find(mains[0].string()), std::string::npos) << errs[0].text;
        if (wasFile) {
            EXPECT_TRUE(readAll(mains[0]) == before);
        }
        if (hadWal) {
            EXPECT_TRUE(readAll(mains[0].string() + "-wal") == walBefore);
        }

        // The fresh store works and keeps what it is given.
        EXPECT_TRUE(store.setInt("coins", 5));
        PrefsStore again;
        EXPECT_TRUE(again.open(file_));
        EXPECT_EQ(again.getInt("coins"), 5);
        EXPECT_TRUE(errors().empty());

        // Clean up for the next case.
        again.openInMemory();
        store.openInMemory();
        for (const auto& p : filesStartingWith("prefs.sqlite")) fs::remove_all(p);
    }
}

TEST_F(PrefsTest, RepeatedDamageKeepsEveryOldFile) {
    for (int i = 0; i < 3; ++i) {
        writeAll(file_, "garbage " + std::to_string(i));
        PrefsStore store;
        EXPECT_TRUE(store.open(file_));
    }
    std::vector<std::string> kept;
    for (const auto& p : filesStartingWith("prefs.sqlite.corrupt-")) kept.push_back(readAll(p));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"garbage 0", "garbage 1", "garbage 2"}));
}

// A store the game may not read or write, or whose log is in the way, is not damaged: the file stays
// as it is, the session keeps what it could read in memory, and once the file can be used again the
// keys the session changed are written over it, the others left as they were.
TEST_F(PrefsTest, FileThatCannotBeUsedForNowIsLeftAloneAndSavedWhenItCanBe) {
    using perms = fs::perms;
    const perms open =
        perms::owner_all | perms::group_read | perms::group_exec | perms::others_read | perms::others_exec;
    struct Case {
        const char* name;
        std::function<std::unique_ptr<test::Denied>()> block;  // null guard: nothing to lift but files
        std::function<void()> unblock;
        bool stored;        // the old values are in a file
        bool readable;      // and the session sees them
        const char* cause;  // in the error line
    };
    const fs::path wal = file_.string() + "-wal";
    const Case cases[] = {
        {"unreadable",
         [&] {
             return std::make_unique<test::Denied>(test::Denied::Modes{{dir_, open}, {file_, perms::none}});
         },
         [] {}, true, false, "no permission to read it"},
        {"read-only",
         [&] {
             return std::make_unique<test::Denied>(test::Denied::Modes{
                 {dir_, open & ~perms::owner_write}, {file_, perms::owner_read | perms::others_read}});
         },
         [] {}, true, true, "no permission to write"},
        {"log is a folder",
         [&] {
             fs::create_directory(wal);
             return nullptr;
         },
         [&] { fs::remove(wal); }, true, true, "prefs.sqlite-wal is in the way"},
        {"store is a folder",
         [&] {
             fs::remove(file_);
             fs::create_directory(file_);
             return nullptr;
         },
         [&] { fs::remove(file_); }, false, false, "it is not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            PrefsStore store;
            ASSERT_TRUE(store.open(file_));
            store.setInt("Level", 5);
            store.setInt("TotalCash", 2500);
            store.setString("name", "Ana");
        }
        const std::string before = readAll(file_);
        errors();

        PrefsStore store;
        store.setMerge("Level", [](const PrefsStore::Change& ch) -> std::optional<PrefsStore::Value> {
            const int stored = ch.stored ? std::get<int>(*ch.stored) : 0;
            return std::max(stored, std::get<int>(*ch.now));
        });
        auto denied = c.block();
        if (denied && !denied->usable()) GTEST_SKIP() << "cannot take away root's access here";
        EXPECT_FALSE(store.open(file_));
        EXPECT_EQ(store.status(), PrefsStatus::NotSaving);
        EXPECT_FALSE(store.problem().empty());
        EXPECT_EQ(store.getInt("Level"), c.readable ? 5 : 0);
        EXPECT_EQ(store.getString("name"), c.readable ? "Ana" : "");
        // The session goes on: its writes are kept, and trying the file again on them says nothing more.
        store.setRetryInterval(std::chrono::milliseconds(0));
        EXPECT_TRUE(store.setInt("Level", 1));
        EXPECT_TRUE(store.setString("name", "Bea"));
        EXPECT_TRUE(store.setInt("coins", 7));
        EXPECT_TRUE(store.remove("coins"));
        EXPECT_EQ(store.getString("name"), "Bea");
        EXPECT_EQ(store.status(), PrefsStatus::NotSaving);
        if (denied) denied->lift();
        const auto errs = errors();
        ASSERT_EQ(errs.size(), 1u);
        EXPECT_NE(errs[0].text.find(file_.string()), std::string::npos) << errs[0].text;
        EXPECT_NE(errs[0].text.find("in memory"), std::string::npos) << errs[0].text;
        EXPECT_NE(errs[0].text.find(c.cause), std::string::npos) << errs[0].text;
        EXPECT_TRUE(filesStartingWith("prefs.sqlite.corrupt-").empty());
        if (c.stored) {
            EXPECT_TRUE(readAll(file_) == before) << "the file is untouched";
        }

        // Not on every write: only once the retry interval has passed.
        c.unblock();
        store.setRetryInterval(std::chrono::hours(1));
        EXPECT_TRUE(store.setInt("Snow", 2));
        EXPECT_EQ(store.status(), PrefsStatus::NotSaving);
        store.setRetryInterval(std::chrono::milliseconds(0));
        EXPECT_TRUE(store.setInt("Snow", 3));
        EXPECT_EQ(store.status(), PrefsStatus::Saving);
        EXPECT_TRUE(errors().empty());

        PrefsStore again;
        ASSERT_TRUE(again.open(file_));
        EXPECT_EQ(again.getInt("Level"), c.stored ? 5 : 1) << "merged: the further progress";
        EXPECT_EQ(again.getString("name"), "Bea") << "the session's value";
        EXPECT_EQ(again.getInt("TotalCash"), c.stored ? 2500 : 0) << "never changed by the session";
        EXPECT_EQ(again.getInt("Snow"), 3);
        EXPECT_FALSE(again.hasKey("coins"));
        EXPECT_EQ(store.getInt("TotalCash"), again.getInt("TotalCash")) << "the session now reads the file";

        again.openInMemory();
        store.openInMemory();
        for (const auto& p : filesStartingWith("prefs.sqlite")) fs::remove_all(p);
    }
}

// A file that stops taking writes in the middle of a session (here the process may write no more bytes,
// as on a full disk) loses no value: the store goes on in memory from what the file held, and saves
// again once it can.
TEST_F(PrefsTest, FileThatStopsTakingWritesKeepsTheSessionInMemoryUntilItCanSave) {
    PrefsStore store;
    ASSERT_TRUE(store.open(file_));
    store.setInt("Level", 5);
    store.setString("name", "Ana");
    errors();

    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of killing
    rlimit small = before;
    small.rlim_cur = fs::file_size(file_.string() + "-wal") + 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool kept = store.setString("bio", std::string(50000, 'b'));
    const bool alsoKept = store.setInt("Level", 6);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
    std::signal(SIGXFSZ, previous);

    EXPECT_TRUE(kept);
    EXPECT_TRUE(alsoKept);
    EXPECT_EQ(store.status(), PrefsStatus::NotSaving);
    EXPECT_EQ(store.getString("name"), "Ana") << "what the file held goes on";
    EXPECT_EQ(store.getString("bio").size(), 50000u);
    EXPECT_EQ(store.getInt("Level"), 6);
    const auto errs = errors();
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_NE(errs[0].text.find("\"bio\""), std::string::npos) << errs[0].text;

    store.setRetryInterval(std::chrono::milliseconds(0));
    EXPECT_TRUE(store.setInt("Snow", 1));
    EXPECT_EQ(store.status(), PrefsStatus::Saving);
    PrefsStore again;
    ASSERT_TRUE(again.open(file_));
    EXPECT_EQ(again.getInt("Level"), 6);
    EXPECT_EQ(again.getString("bio").size(), 50000u);
    EXPECT_EQ(again.getString("name"), "Ana");
    EXPECT_EQ(again.getInt("Snow"), 1);
}

TEST_F(PrefsTest, StoreThatCannotBeCreatedFallsBackToMemory) {
    writeAll(dir_ / "blocker", "x");  // a file where the data folder should be
    const fs::path file = PrefsStore::fileIn(dir_ / "blocker" / "kerbside");
    PrefsStore store;
    EXPECT_FALSE(store.open(file));
    EXPECT_FALSE(store.persistent());
    const auto errs = errors();
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_NE(errs[0].text.find(file.string()), std::string::npos) << errs[0].text;

    EXPECT_TRUE(store.setInt("coins", 3));
    EXPECT_EQ(store.getInt("coins"), 3);
    EXPECT_EQ(readAll(dir_ / "blocker"), "x");

    // Once the folder can be made, the next write makes it and saves what the session holds.
    fs::remove(dir_ / "blocker");
    store.setRetryInterval(std::chrono::milliseconds(0));
    EXPECT_TRUE(store.setInt("level", 2));
    EXPECT_TRUE(store.persistent());
    PrefsStore again;
    ASSERT_TRUE(again.open(file));
    EXPECT_EQ(again.getInt("coins"), 3);
    EXPECT_EQ(again.getInt("level"), 2);
}

// A file another program holds locked is fine, only busy: it must not be moved aside.
TEST_F(PrefsTest, LockedFileIsLeftAloneAndWritesWaitInMemoryUntilTheLockIsFree) {
    {
        PrefsStore store;
        ASSERT_TRUE(store.open(file_));
        store.setInt("coins", 10);
    }
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder,
                           "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                           "UPDATE prefs SET value = 11 WHERE key = 'coins'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);

    PrefsStore blocked;
    EXPECT_FALSE(blocked.open(file_));
    EXPECT_EQ(errors().size(), 1u);
    EXPECT_TRUE(filesStartingWith("prefs.sqlite.corrupt-").empty());
    EXPECT_TRUE(blocked.setInt("coins", 1));  // in memory only

    ASSERT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(holder);
    PrefsStore store;
    ASSERT_TRUE(store.open(file_));
    EXPECT_EQ(store.getInt("coins"), 11);

    // A write that cannot get the lock (a backup tool, another program) is not dropped, nor does it
    // hold the game up: it is kept in memory with the others, and saved once the lock is free.
    store.setRetryInterval(std::chrono::milliseconds(0));
    ASSERT_EQ(sqlite3_open(file_.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(store.setInt("coins", 12));
    EXPECT_TRUE(store.setInt("Level", 3));
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1000)) << "no 2 s freeze";
    EXPECT_EQ(store.status(), PrefsStatus::NotSaving);
    const auto errs = errors();
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_NE(errs[0].text.find("another program holds the file's lock"), std::string::npos) << errs[0].text;
    EXPECT_EQ(store.getInt("coins"), 12);
    store.tryAgain();
    EXPECT_EQ(store.status(), PrefsStatus::NotSaving) << "still locked";
    ASSERT_EQ(sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(holder);
    store.tryAgain();
    EXPECT_EQ(store.status(), PrefsStatus::Saving);
    PrefsStore after;
    ASSERT_TRUE(after.open(file_));
    EXPECT_EQ(after.getInt("coins"), 12);
    EXPECT_EQ(after.getInt("Level"), 3);
}

// SQLite cannot name files past 512 bytes: a folder too long for the store is refused by name and
// limit, not "unable to open database file" while the game plays on unsaved; one at the limit works.
TEST(PrefsLocation, AFolderTooLongForTheStoreIsRefusedByItsLimit) {
    test::QuietLog quiet;
    const test::TempDir tmp("kb-long");
    const std::size_t base = fs::absolute(tmp.path()).string().size();
    for (const std::size_t length :
         {PrefsStore::kMaxFolderBytes, PrefsStore::kMaxFolderBytes + 1, std::size_t{495}, std::size_t{600}}) {
        SCOPED_TRACE(length);
        // Nested folders of up to 200 bytes each (a name's own limit is 255), to the length wanted.
        fs::path dir = tmp.path();
        for (std::size_t need = length - base; need > 0;) {
            std::size_t name = std::min<std::size_t>(need - 1, 200);
            if (need - 1 - name == 1) --name;  // never leave a lone separator
            dir /= std::string(name, 'd');
            need -= name + 1;
        }
        ASSERT_EQ(fs::absolute(dir).string().size(), length);
        const bool fits = length <= PrefsStore::kMaxFolderBytes;
        EXPECT_EQ(PrefsStore::folderProblem(dir).empty(), fits);
        PrefsStore store;
        EXPECT_EQ(store.open(PrefsStore::fileIn(dir)), fits) << store.problem();
        if (fits) {
            EXPECT_TRUE(store.setInt("Level", 3));
            PrefsStore again;
            ASSERT_TRUE(again.open(PrefsStore::fileIn(dir)));
            EXPECT_EQ(again.getInt("Level"), 3);
        } else {
            EXPECT_NE(store.problem().find("more than the 480 its store can use"), std::string::npos)
                << store.problem();
        }
    }
}

TEST(PrefsLocation, FollowsXdgDataHome) {
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/data/me", "/home/me", "/data/me/kerbside"},
        {nullptr, "/home/me", "/home/me/.local/share/kerbside"},
        {"", "/home/me", "/home/me/.local/share/kerbside"},
        {"relative/dir", "/home/me", "/home/me/.local/share/kerbside"},  // relative paths are ignored
        // Nothing to go by: no folder at all, never one relative to wherever the game was started.
        {nullptr, nullptr, ""},
        {"", "", ""},
        {"relative/dir", "relative/home", ""},
    };
    test::EnvVar xdg("XDG_DATA_HOME"), home("HOME");
    for (const Case& c : cases) {
        xdg.set(c.xdg);
        home.set(c.home);
        EXPECT_EQ(PrefsStore::defaultDataDir(), fs::path(c.expected))
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
    EXPECT_EQ(PrefsStore::fileIn("/d"), fs::path("/d/prefs.sqlite"));
}

}  // namespace
}  // namespace kb
