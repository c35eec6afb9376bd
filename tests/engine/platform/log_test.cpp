#include "engine/platform/log.hpp"
#include "tests/support/engine_guards.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kb {
namespace {

// Each test starts with no kept lines; the guard puts the echo and the file back.
class LogTest : public testing::Test {
protected:
    void SetUp() override { Log::clear(); }

    test::QuietLog quietLog_;
};

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST_F(LogTest, WritesOneTaggedLinePerMessageToFileAndMemory) {
    const test::TempDir tmp("kb-log");
    const auto& dir = tmp.path();
    const auto file = dir / "logs" / "kerbside.log";  // its folder does not exist yet
    ASSERT_TRUE(Log::openFile(file));
    Log::info("engine started");
    Log::warn("no audio device");
    Log::error("scene \"X\" failed");
    // Reopening appends: a second run must not wipe the first one's log.
    ASSERT_TRUE(Log::openFile(file));
    Log::info("again");
    Log::closeFile();
    Log::info("not in the file");

    EXPECT_EQ(readAll(file),
              "[info] engine started\n[warn] no audio device\n[error] scene \"X\" failed\n[info] again\n");
    const std::vector<LogLine> expected = {{LogLevel::Info, "engine started"},
                                           {LogLevel::Warn, "no audio device"},
                                           {LogLevel::Error, "scene \"X\" failed"},
                                           {LogLevel::Info, "again"},
                                           {LogLevel::Info, "not in the file"}};
    EXPECT_EQ(Log::lines(), expected);
    std::filesystem::remove_all(dir);
}

TEST_F(LogTest, OpeningAnUnwritableFileIsReportedNotFatal) {
    const test::TempDir tmp("kb-log");
    const auto& dir = tmp.path();
    std::ofstream(dir / "plain") << "x";  // a file where the log's folder should be
    EXPECT_FALSE(Log::openFile(dir / "plain" / "kerbside.log"));
    ASSERT_EQ(Log::lines().size(), 1u);
    EXPECT_EQ(Log::lines()[0].level, LogLevel::Error);
    EXPECT_NE(Log::lines()[0].text.find((dir / "plain" / "kerbside.log").string()), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST_F(LogTest, EchoControlsStandardError) {
    testing::internal::CaptureStderr();
    Log::setEcho(true);
    Log::warn("loud");
    Log::setEcho(false);
    Log::warn("quiet");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[warn] loud\n");
    EXPECT_EQ(Log::lines().size(), 2u);
}

TEST_F(LogTest, CursorSeesEachLineOnceAcrossClearAndTrimming) {
    std::size_t cursor = Log::total();
    Log::info("a");
    Log::info("b");
    EXPECT_EQ(Log::takeSince(cursor), (std::vector<LogLine>{{LogLevel::Info, "a"}, {LogLevel::Info, "b"}}));
    EXPECT_TRUE(Log::takeSince(cursor).empty());

    Log::clear();  // forgets lines, not the count: the cursor stays valid
    Log::error("c");
    EXPECT_EQ(Log::takeSince(cursor), (std::vector<LogLine>{{LogLevel::Error, "c"}}));

    // Far more lines than memory keeps: the count goes on, a stale cursor gets what is left.
    std::size_t stale = cursor;
    const std::size_t before = Log::total();
    const std::size_t n = Log::kMaxKeptLines + 500;
    for (std::size_t i = 0; i < n; ++i) Log::info(std::to_string(i));
    EXPECT_EQ(Log::total(), before + n);
    const auto kept = Log::lines();
    ASSERT_EQ(kept.size(), Log::kMaxKeptLines);
    EXPECT_EQ(kept.front().text, std::to_string(n - Log::kMaxKeptLines));
    EXPECT_EQ(kept.back().text, std::to_string(n - 1));
    EXPECT_EQ(Log::takeSince(stale), kept);
    EXPECT_EQ(stale, Log::total());

    std::size_t recent = Log::total() - 3;
    const auto last = Log::takeSince(recent);
    ASSERT_EQ(last.size(), 3u);
    EXPECT_EQ(last[0].text, std::to_string(n - 3));
}

TEST_F(LogTest, LinesFromManyThreadsStayWhole) {
    const std::size_t start = Log::total();
    constexpr int kThreads = 8;
    constexpr int kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i)
                Log::info("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    }
    for (auto& th : threads) th.join();
    std::size_t cursor = start;
    const auto got = Log::takeSince(cursor);
    ASSERT_EQ(got.size(), static_cast<std::size_t>(kThreads * kEach));
    // Each thread's lines arrive whole and in its own order.
    std::vector<int> next(kThreads, 0);
    for (const LogLine& l : got) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(l.text.c_str(), "thread %d line %d", &t, &i), 2) << l.text;
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        EXPECT_EQ(i, next[t]++);
    }
}

}  // namespace
}  // namespace kb
