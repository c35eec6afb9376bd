#include "engine/platform/log.hpp"
#include "tests/support/engine_guards.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// The file's lines without their timestamps, which are checked on their own.
std::string withoutStamps(const std::string& text) {
    std::istringstream in(text);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        const std::size_t space = line.find(' ');
        out += (space == std::string::npos ? line : line.substr(space + 1)) + "\n";
    }
    return out;
}

TEST_F(LogTest, WritesOneStampedLinePerMessageToFileAndMemory) {
    const test::TempDir tmp("kb-log");
    const auto& dir = tmp.path();
    const auto file = dir / "logs" / "kerbside.log";  // its folder does not exist yet
    ASSERT_TRUE(Log::openFile(file));
    Log::info("engine started");
    Log::warn("no audio device");
    Log::error("scene \"X\" failed");
    Log::debug("a detail");
    Log::info("two\nlines");  // one entry, one line
    // Reopening appends: a second run must not wipe the first one's log.
    ASSERT_TRUE(Log::openFile(file));
    Log::info("again");
    Log::closeFile();
    Log::info("not in the file");

    const std::string text = readAll(file);
    EXPECT_EQ(withoutStamps(text),
              "[info] engine started\n[warn] no audio device\n[error] scene \"X\" failed\n[debug] a detail\n"
              "[info] two\\nlines\n[info] again\n");
    // Each line starts with its UTC time to the millisecond: 2026-12-30T16:35:00.123Z.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        int y, mo, d, h, mi, sec, ms;
        char z = 0;
        EXPECT_EQ(
            std::sscanf(line.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3d%c ", &y, &mo, &d, &h, &mi, &sec, &ms, &z),
            8)
            << line;
        EXPECT_EQ(z, 'Z') << line;
        EXPECT_GE(y, 2024) << line;
    }
    const std::vector<LogLine> expected = {
        {LogLevel::Info, "engine started"},      {LogLevel::Warn, "no audio device"},
        {LogLevel::Error, "scene \"X\" failed"}, {LogLevel::Debug, "a detail"},
        {LogLevel::Info, "two\nlines"},          {LogLevel::Info, "again"},
        {LogLevel::Info, "not in the file"}};
    EXPECT_EQ(Log::lines(), expected);
}

// The file never grows past its cap: a full file becomes <file>.1 (replacing the older one), at open
// and while running, so the log of this run and the one before are both there.
TEST_F(LogTest, AFullFileIsMovedAsideKeepingOnePreviousFile) {
    const test::TempDir tmp("kb-log");
    const auto file = tmp.path() / "kerbside.log";
    auto previous = file;
    previous += ".1";
    auto older = file;
    older += ".2";
    Log::setFileCap(2000);
    const struct {
        const char* when;
        std::size_t before;  // bytes already in the file at open
        int lines;           // lines of about 100 bytes written then
    } cases[] = {
        {"a small file is appended to", 100, 5},
        {"a file past its cap at open", 5000, 3},
        {"a file that fills while running", 0, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        std::filesystem::remove(file);
        std::filesystem::remove(previous);
        std::ofstream(file) << std::string(c.before, 'o');
        ASSERT_TRUE(Log::openFile(file));
        for (int i = 0; i < c.lines; ++i) Log::info(std::string(60, 'x') + std::to_string(i));
        Log::closeFile();
        EXPECT_LE(std::filesystem::file_size(file), 2000u);
        EXPECT_FALSE(std::filesystem::exists(older));
        const std::string now = readAll(file);
        EXPECT_NE(now.find(std::string(60, 'x') + std::to_string(c.lines - 1)), std::string::npos)
            << "the latest line is in the file";
        if (c.before + static_cast<std::size_t>(c.lines) * 100 <= 2000) {
            EXPECT_FALSE(std::filesystem::exists(previous));
        } else {
            ASSERT_TRUE(std::filesystem::exists(previous));
            EXPECT_LE(std::filesystem::file_size(previous), std::max<std::uintmax_t>(c.before, 2000u));
        }
    }
}

// A fatal signal leaves a last line naming it, and a backtrace, in the file, then the process dies of
// that signal as it would have (a child process, raising SIGSEGV and SIGABRT).
TEST_F(LogTest, AFatalSignalWritesALastLineAndABacktraceThenDiesOfIt) {
    for (int sig : {SIGSEGV, SIGABRT}) {
        SCOPED_TRACE(sig);
        const test::TempDir tmp("kb-log");
        const auto file = tmp.path() / "kerbside.log";
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Log::setEcho(false);
            if (!Log::openFile(file)) _exit(3);
            Log::info("playing");
            Log::catchFatalSignals();
            std::fclose(stderr);  // the line goes to standard error too; keep the test's output clean
            raise(sig);
            _exit(4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), sig);
        const std::string text = readAll(file);
        const std::string line = "Z [fatal] the game stopped on signal " + std::to_string(sig) + " (SIG";
        const std::size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos) << text;
        EXPECT_LT(text.find("[info] playing"), at);
        // The backtrace: a line per frame after it, naming this test's binary.
        const std::string trace = text.substr(text.find('\n', at) + 1);
        EXPECT_NE(trace.find("test_engine_platform"), std::string::npos) << trace;
    }
}

TEST_F(LogTest, DebugLinesReachStandardErrorOnlyWhenVerbose) {
    testing::internal::CaptureStderr();
    Log::setEcho(true);
    Log::debug("hidden");
    Log::setVerbose(true);
    Log::debug("shown");
    Log::info("always");
    Log::setEcho(false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[debug] shown\n[info] always\n");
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
