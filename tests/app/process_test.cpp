// The kerbside binary as a user or another program starts it: a script on standard input whatever that
// is, links never opening a browser without a window.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/process.hpp"
#include "tests/support/temp_dir.hpp"

namespace kb::app {
namespace {

namespace fs = std::filesystem;
using test::Kerbside;

// `--script -` reads descriptor 0 itself: a socket or a pipe that /dev/stdin cannot open again.
TEST(Process, AScriptOnStandardInputIsReadFromWhateverItIs) {
    enum class Input { Pipe, Socket };
    for (Input kind : {Input::Pipe, Input::Socket}) {
        SCOPED_TRACE(kind == Input::Pipe ? "pipe" : "socket");
        int fds[2];
        ASSERT_EQ(kind == Input::Pipe ? pipe(fds) : socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        const std::string script = "frames 2\nprint world\n";
        ASSERT_EQ(write(fds[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
        close(fds[1]);
        test::TempDir data("kb-stdin");
        Kerbside k;
        k.stdinFd = fds[0];
        const auto r = k.run({"--headless", "--data-dir", data.path().string(), "--script", "-"});
        close(fds[0]);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("\"scene\":"), std::string::npos) << r.out << r.err;
    }
}

// Without a window, or with a script playing, a link button logs its link instead of starting the
// desktop's browser.
TEST(Process, ALinkPressedHeadlessIsLoggedNotOpened) {
    test::TempDir data("kb-links");
    const fs::path bin = data.path() / "bin";
    fs::create_directories(bin);
    const fs::path opened = data.path() / "opened.txt";
    {
        std::ofstream fake(bin / "xdg-open");
        fake << "#!/bin/sh\necho \"$1\" >> '" << opened.string() << "'\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    Kerbside k;
    k.env.push_back("PATH=" + bin.string() + ":/usr/bin:/bin");
    k.scriptText =
        "seconds 5.1\ncall Main_Menu Privacy \"https://example.org/privacy\"\nframes 5\nprint log\n";
    const auto r = k.run({"--headless", "--data-dir", (data.path() / "d").string(), "--script", "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("link https://example.org/privacy (not opened: no player at a window)"),
              std::string::npos)
        << r.out;
    EXPECT_FALSE(fs::exists(opened)) << "the browser was started";
}

}  // namespace
}  // namespace kb::app
