/*
 * Moves the stored progress aside after a yes, guarded by a lock file in the data folder.
 * resetProgress checks that there is a store, asks, takes the exclusive lock and only then moves
 * the file. DataFolderLock keeps its lock for as long as its descriptor stays open.
 */
#include "app/reset_progress.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <istream>
#include <ostream>

#include "engine/store/prefs.hpp"

namespace kb::app {

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool DataFolderLock::take(const std::filesystem::path& dataDir, int how, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    const std::filesystem::path file = dataDir / kFileName;
    // Close-on-exec keeps a program started from this process from inheriting the descriptor and
    // holding the lock on after the game ends.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot open " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    // Never waits. An empty `error` with a false result means that another holder has the lock;
    // resetProgress relies on this to choose its message.
    if (::flock(fd, how | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? "" : "cannot lock " + file.string() + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    // The earlier lock goes only once the new one is held, so a failed take leaves it in place.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return true;
}

bool DataFolderLock::share(const std::filesystem::path& dataDir, std::string& error) {
    return take(dataDir, LOCK_SH, error);
}

bool DataFolderLock::own(const std::filesystem::path& dataDir, std::string& error) {
    error.clear();
    return take(dataDir, LOCK_EX, error);
}

int resetProgress(const std::filesystem::path& dataDir, const Ask& ask, std::istream& in, std::ostream& out,
                  std::ostream& err) {
    const std::filesystem::path file = PrefsStore::fileIn(dataDir);
    std::error_code ec;
    // Looks at the link itself, so a symbolic link whose target is gone still counts as a store.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
        out << "kerbside: there is no stored progress in " << dataDir.string() << ": nothing to reset\n";
        return 0;
    }
    const std::string question = "Start over?\n\nYour cash, levels and driver profile in " +
                                 dataDir.string() +
                                 " are moved aside (kept, not deleted),\nand the next start is a new game.";
    std::optional<bool> yes = ask ? ask(question) : std::nullopt;
    if (!yes) {
        out << question << "\nType yes to start over: " << std::flush;
        std::string answer;
        std::getline(in, answer);
        // Only the exact word counts: "Yes", "y" or the end of the input keep the progress.
        yes = answer == "yes";
    }
    if (!*yes) {
        out << "kerbside: your progress is kept as it was\n";
        return 0;
    }
    std::string error;
    // Moved from under a running game, the store would take that game's next writes with it.
    DataFolderLock alone;
    if (!alone.own(dataDir, error)) {
        if (error.empty())
            err << "kerbside: a game is running on " << dataDir.string()
                << ": close it first, then reset (your progress is kept as it was)\n";
        else
            err << "kerbside: cannot reset: " << error << "\n";
        return 1;
    }
    // `alone` lives until the function returns, so no game can take its shared lock during the
    // move.
    const auto aside = PrefsStore::moveAside(file, "reset", error);
    if (!aside) {
        if (error.empty()) error = "it is no longer there";
        err << "kerbside: cannot move the stored progress " << file.string() << " aside: " << error << "\n";
        return 1;
    }
    out << "kerbside: your progress was moved to " << aside->string() << "; the next start is a new game\n";
    return 0;
}

}  // namespace kb::app
