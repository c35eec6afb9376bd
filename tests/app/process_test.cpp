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

// The log lives where the XDG rules put state, starts each session with a header line, and the store
// where they put data; with nothing to go by the game says so instead of using a relative folder.
TEST(Process, TheLogAndTheStoreFollowTheXdgFoldersAndNoHomeIsAClearError) {
    test::TempDir home("kb-home");
    const fs::path h = home.path();
    const struct {
        std::vector<std::string> env;
        fs::path log;    // empty: none is written
        fs::path store;  // empty: none is made
    } cases[] = {
        {{"HOME=" + h.string(), "XDG_STATE_HOME=" + (h / "st").string(),
          "XDG_DATA_HOME=" + (h / "da").string()},
         h / "st/kerbside/kerbside.log",
         h / "da/kerbside/prefs.sqlite"},
        {{"HOME=" + (h / "u").string(), "XDG_STATE_HOME", "XDG_DATA_HOME"},
         h / "u/.local/state/kerbside/kerbside.log",
         h / "u/.local/share/kerbside/prefs.sqlite"},
        {{"HOME=" + (h / "v").string(), "XDG_STATE_HOME=relative", "XDG_DATA_HOME=relative"},
         h / "v/.local/state/kerbside/kerbside.log",
         h / "v/.local/share/kerbside/prefs.sqlite"},
        {{"HOME", "XDG_STATE_HOME", "XDG_DATA_HOME"}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log.string());
        Kerbside k;
        k.env = c.env;
        k.scriptText = "frames 1\n";
        const auto r = k.run({"--headless", "--script", "-"});
        if (c.log.empty()) {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(
                r.err,
                "kerbside: no folder for your progress: neither HOME nor XDG_DATA_HOME is set to an absolute "
                "path; set HOME, or give --data-dir DIR\n");
            EXPECT_FALSE(fs::exists(".local")) << "no relative folder is made";
            continue;
        }
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(fs::exists(c.store));
        std::ifstream log(c.log);
        std::string first;
        ASSERT_TRUE(std::getline(log, first)) << "no log at " << c.log;
        EXPECT_NE(first.find("Z [info] session: kerbside "), std::string::npos) << first;
        for (const char* part : {", build ", ", platform Linux ", ", renderer none (headless)"})
            EXPECT_NE(first.find(part), std::string::npos) << first;
    }
}

// A data folder too long for the store stops the start with its limit, instead of a game that plays
// on and saves nothing.
TEST(Process, ADataFolderTooLongForTheStoreIsRefusedAtStart) {
    test::TempDir data("kb-long");
    fs::path dir = data.path();
    while (dir.string().size() < 500) dir /= std::string(100, 'd');
    Kerbside k;
    k.scriptText = "frames 1\n";
    const auto r = k.run({"--headless", "--data-dir", dir.string(), "--script", "-"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("kerbside: the data folder's path is " + std::to_string(dir.string().size()) +
                         " bytes long, more than the 480 its store can use: "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("; give a shorter --data-dir"), std::string::npos) << r.err;
}

// --verbose shows the log's debug lines on standard error as well.
TEST(Process, VerboseEchoesDebugLines) {
    test::TempDir data("kb-verbose");
    for (bool verbose : {false, true}) {
        Kerbside k;
        k.scriptText = "frames 1\n";
        std::vector<std::string> args = {"--headless", "--data-dir", data.path().string(), "--script", "-"};
        if (verbose) args.push_back("--verbose");
        const auto r = k.run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("[debug] game data from ") != std::string::npos, verbose) << r.err;
    }
}

}  // namespace
}  // namespace kb::app
