// The simulated analytics service: the dependency check answers as set, on the service's own thread;
// events are kept on disk, survive a restart, and a write cut short by a crash costs no earlier one.
#include "packages/analytics/analytics.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "tests/support/engine_guards.hpp"
#include "tests/support/settings_guard.hpp"
#include "tests/support/temp_dir.hpp"

namespace kb::analytics {
namespace {

using ::testing::ElementsAre;
using AnalyticsSettings = test::SettingsGuard<Settings, settings, setSettings>;

// Events go to a folder of the test's own, and back to memory after it.
struct EventFolder {
    EventFolder() { setFolder(dir.path().string()); }
    ~EventFolder() { setFolder(""); }
    test::TempDir dir{"kerbside-analytics"};
};

TEST(Analytics, TheCheckReportsItsSetStatusOnTheServicesThread) {
    struct Case {
        int status;
        const char* name;
    };
    for (const Case c : {Case{0, "available"}, Case{3, "missing"}, Case{5, "update required"}}) {
        SCOPED_TRACE(c.name);
        test::QuietLog quiet;
        AnalyticsSettings guard({.status = c.status, .latency = 0.2});
        World w;
        w.clock().setFixedFrameStep(0.1);
        Log::clear();
        std::atomic<int> got{-1};
        std::atomic<bool> offMain{false};
        const auto mainId = std::this_thread::get_id();
        DependencyCheck check = checkAndFixDependencies();
        check.then([&](DependencyStatus s) {
            got = static_cast<int>(s);
            offMain = std::this_thread::get_id() != mainId;
        });
        w.frame(0);
        EXPECT_FALSE(check.done());
        w.frame(0);
        EXPECT_TRUE(check.done());
        EXPECT_EQ(got, c.status);
        EXPECT_TRUE(offMain) << "the continuation runs off the main thread";
        EXPECT_EQ(name(static_cast<DependencyStatus>(c.status)), c.name);
        // A continuation attached after the check completed runs at once.
        int late = -1;
        check.then([&](DependencyStatus s) { late = static_cast<int>(s); });
        EXPECT_EQ(late, c.status);
        EXPECT_THAT(Log::lines(),
                    ElementsAre(LogLine{LogLevel::Info, "analytics: check dependencies"},
                                LogLine{LogLevel::Info, std::string("analytics: dependencies ") + c.name}));
    }
}

TEST(Analytics, EventsSurviveARestartAndACrashMidWriteCostsNoEarlierOne) {
    test::QuietLog quiet;
    EventFolder folder;
    logEvent("Game_Started");
    logEvent("Game_Started");
    const std::string file = eventsFile();
    EXPECT_EQ(file, (folder.dir.path() / "analytics-events.log").string());

    // A restart: the file is opened afresh and read from disk.
    setFolder(folder.dir.path().string());
    EXPECT_THAT(recordedEvents(), ElementsAre("Game_Started", "Game_Started"));

    // A crash in the middle of the next write leaves half a line.
    {
        std::ofstream torn(file, std::ios::app | std::ios::binary);
        torn << "2026-12-30T10:00:00Z Game_Sta";
    }
    setFolder(folder.dir.path().string());
    EXPECT_THAT(recordedEvents(), ElementsAre("Game_Started", "Game_Started")) << "a cut line is no event";
    logEvent("Level\nDone");
    EXPECT_THAT(recordedEvents(), ElementsAre("Game_Started", "Game_Started", "Level\\x0aDone"));
    std::ifstream in(file);
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        EXPECT_THAT(line, ::testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}Z .+"));
    }
    EXPECT_EQ(lines, 3);
}

// A damaged or overgrown events file (a huge sparse one without a newline, as a full disk or another
// program can leave it) costs the start no time: it is moved aside and a fresh file started. One within
// its bound is kept, its cut last line dropped.
TEST(Analytics, AnOvergrownOrLinelessFileIsMovedAsideAndAStartStaysQuick) {
    test::QuietLog quiet;
    const struct {
        const char* name;
        off_t size;  // sparse: zero bytes, no newline
        bool movedAside;
    } cases[] = {
        {"1 GiB without a newline", off_t{1} << 30, true},
        {"16 MiB without a newline", off_t{16} << 20, true},
        {"just over the bound", 1024 * 1024 + 1, true},
        {"within the bound", 100 * 1024, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EventFolder folder;
        logEvent("Game_Started");
        const std::string file = eventsFile();
        std::filesystem::resize_file(file, static_cast<std::uintmax_t>(c.size));
        setFolder(folder.dir.path().string());  // the next start: must not read a gigabyte byte by byte
        logEvent("Game_Started");
        EXPECT_EQ(std::filesystem::exists(file + ".1"), c.movedAside);
        if (c.movedAside) {
            EXPECT_THAT(recordedEvents(), ElementsAre("Game_Started"));
            EXPECT_LT(std::filesystem::file_size(file), 100u);
        } else {
            EXPECT_THAT(recordedEvents(), ElementsAre("Game_Started", "Game_Started"))
                << "the cut line is dropped, the first event kept";
        }
    }
}

TEST(Analytics, WithoutAFolderEventsAreKeptInMemoryAndLogged) {
    test::QuietLog quiet;
    setFolder("");
    Log::clear();
    logEvent("Game_Started");
    defaultApp();
    EXPECT_THAT(recordedEvents(), ElementsAre("Game_Started"));
    EXPECT_EQ(eventsFile(), "");
    EXPECT_THAT(Log::lines(), ElementsAre(LogLine{LogLevel::Info, "analytics: event Game_Started"},
                                          LogLine{LogLevel::Info, "analytics: default app"}));
    setFolder("");
}

}  // namespace
}  // namespace kb::analytics
