/*
 * Checks which links reach the opener and what memory figure the system reports. The link tests
 * replace the opener with a lambda that notes each URL and returns a flag the test can set, then
 * compare what it was handed with openedLinks() and the log. The memory test holds
 * systemMemoryMB() against the kernel's own figure, with and without an override.
 */
#include "engine/platform/device.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/log.hpp"
#include "tests/support/engine_guards.hpp"

namespace kb {
namespace {

// Tests never start a browser: links go to a recorder.
class LinkTest : public testing::Test {
protected:
    // Moves the cursor on, so the next call returns just the lines logged since this one; the
    // refusal loop needs that to find exactly one line per URL.
    std::vector<LogLine> newLines() { return Log::takeSince(cursor_); }

    // This and the flag below stand before device_, whose lambda uses both, so they are built
    // first and destroyed after it.
    std::vector<std::string> handed_;
    bool openerSucceeds_ = true;
    test::QuietLog quietLog_;
    test::DeviceGuard device_{[this](const std::string& url) {
        handed_.push_back(url);
        return openerSucceeds_;
    }};
    std::size_t cursor_ = Log::total();
};

TEST_F(LinkTest, WebLinksAreHandedOverUnchanged) {
    const std::vector<std::string> accepted = {
        "http://example.com",
        "https://example.com/store?id=kerbside&x=%20y#top",
        "HTTPS://EXAMPLE.COM/",
        "hTtP://127.0.0.1:8080/a'b\"c;$(rm)",  // no shell sees it, so nothing here is special
        "https://例え.jp/パス",
    };
    for (const auto& url : accepted) EXPECT_TRUE(openLink(url)) << url;
    EXPECT_EQ(handed_, accepted);
    EXPECT_EQ(openedLinks(), accepted);
}

TEST_F(LinkTest, OtherLinksAreRefusedWithAnError) {
    struct Case {
        std::string url;
        std::string logged;  // part of the error line
    };
    const Case refused[] = {
        {"file:///etc/passwd", "refused to open link with scheme \"file\""},
        {"javascript:alert(1)", "refused to open link with scheme \"javascript\""},
        {"ftp://example.com/", "refused to open link with scheme \"ftp\""},
        {"mailto:a@example.com", "refused to open link with scheme \"mailto\""},
        {"httpx://example.com", "refused to open link with scheme \"httpx\""},
        {"http:example.com", "refused to open link with scheme \"http\""},
        {"", "refused to open link with scheme \"\""},
        {"http", "refused to open link with scheme \"\""},
        {" http://example.com", "refused to open link with scheme"},
        {"http://", "without a host"},
        {"http://exa mple.com", "spaces or control characters"},
        {"https://example.com\n--new-window", "spaces or control characters"},
        {"https://example.com/\tx", "spaces or control characters"},
        {std::string("https://example.com/\0x", 22), "spaces or control characters"},
        {"https://example.com/\x7f", "spaces or control characters"},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(openLink(c.url)) << c.url;
        const auto lines = newLines();
        ASSERT_EQ(lines.size(), 1u) << c.url;
        EXPECT_EQ(lines[0].level, LogLevel::Error);
        EXPECT_NE(lines[0].text.find(c.logged), std::string::npos) << lines[0].text;
        // The line stays one line, whatever the URL held.
        EXPECT_EQ(lines[0].text.find_first_of(std::string("\n\t\x7f\0", 4)), std::string::npos) << c.url;
    }
    EXPECT_TRUE(handed_.empty());
    EXPECT_TRUE(openedLinks().empty());
}

TEST_F(LinkTest, FailedOpenIsNotRecorded) {
    openerSucceeds_ = false;
    EXPECT_FALSE(openLink("https://example.com"));
    EXPECT_EQ(handed_.size(), 1u);
    EXPECT_TRUE(openedLinks().empty());
}

// MemTotal from /proc/meminfo, in MB.
int memTotalMB() {
    std::ifstream in("/proc/meminfo");
    std::string name;
    long long kb = 0;
    std::string unit;
    // Reads name, number and unit in threes, which fits MemTotal, the first entry: 16384000 kB
    // gives 16000 MB. If it is not found the result is -1, and the test stops at its ASSERT_GT.
    while (in >> name >> kb >> unit) {
        if (name == "MemTotal:") return static_cast<int>(kb / 1024);
    }
    return -1;
}

TEST(SystemMemory, OverrideReplacesTheMachineValueUntilCleared) {
    test::DeviceGuard device;
    clearSystemMemoryOverride();
    const int real = memTotalMB();
    ASSERT_GT(real, 0);
    EXPECT_NEAR(systemMemoryMB(), real, 1);

    // Zero is an override like the others, not a sign that none is set.
    for (int mb : {512, 1, 0, 1 << 20}) {
        setSystemMemoryOverrideMB(mb);
        EXPECT_EQ(systemMemoryMB(), mb);
    }
    setSystemMemoryOverrideMB(-5);
    EXPECT_EQ(systemMemoryMB(), 0);

    clearSystemMemoryOverride();
    EXPECT_NEAR(systemMemoryMB(), real, 1);
}

}  // namespace
}  // namespace kb
