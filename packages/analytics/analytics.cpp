/*
 * Answers a dependency check after a set delay and keeps a log of named events.
 * checkAndFixDependencies hands a shared State to the service's thread and returns at once; then()
 * either queues a continuation in that State or, once the answer is in, runs it on the caller's
 * thread. logEvent takes a separate path: on the calling thread it writes through a process-wide
 * EventFile, to memory while no folder is set and to disk afterwards. Checks and events have
 * separate mutexes, so neither waits for the other.
 */
#include "packages/analytics/analytics.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/core/threaded_system.hpp"
#include "engine/platform/log.hpp"

namespace kb::analytics {

namespace {

void note(const std::string& text) {
    Log::info("analytics: " + text);
}

// The service's thread, one per world: the dependency check completes there.
class Service : public ThreadedSystem {
public:
    using ThreadedSystem::ThreadedSystem;
};

// Events on disk: one line each ("<UTC time> <name>"), appended and synced before logEvent returns,
// so an event reported is never lost. A line cut short by a crash mid-write is the only thing a
// crash can leave; it is cut off before the next append, so the earlier lines stay whole.
class EventFile {
public:
    // Closes the old file so that the next append opens one in the new folder. Events held in
    // memory are dropped, not carried over to disk, so set the folder before logging anything that
    // must be kept.
    void setFolder(const std::string& folder) {
        std::lock_guard lock(mutex_);
        closeFile();
        folder_ = folder;
        memory_.clear();
    }
    std::string path() const {
        std::lock_guard lock(mutex_);
        return pathOf();
    }
    void append(const std::string& name) {
        std::lock_guard lock(mutex_);
        if (folder_.empty()) {
            memory_.push_back(name);
            return;
        }
        // The first append after a folder is set opens the file, not setFolder. A failed open
        // leaves fd_ at -1, so the next event tries again.
        if (fd_ < 0 && !openFile()) return;
        const std::string line = timeNow() + " " + name + "\n";
        std::size_t done = 0;
        while (done < line.size()) {
            const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                Log::error("analytics: cannot write " + pathOf() + ": " + std::strerror(errno));
                return;
            }
            done += static_cast<std::size_t>(n);
        }
        if (::fsync(fd_) != 0) Log::error("analytics: cannot sync " + pathOf() + ": " + std::strerror(errno));
    }
    std::vector<std::string> events() const {
        std::lock_guard lock(mutex_);
        if (folder_.empty()) return memory_;
        std::vector<std::string> out;
        std::ifstream in(pathOf(), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        const std::string text = all.str();
        std::size_t start = 0;
        // Each whole line is split at its first space. The time has none, so a name may hold
        // spaces itself: "<time> Level Up" gives "Level Up". A line without a space is passed
        // over.
        for (std::size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', start)) {
            const std::string line = text.substr(start, nl - start);
            const std::size_t space = line.find(' ');
            if (space != std::string::npos) out.push_back(line.substr(space + 1));
            start = nl + 1;
        }
        return out;  // a last line without its end is a write a crash cut short: not an event
    }
    ~EventFile() { closeFile(); }

private:
    // Takes no lock: its callers already hold mutex_, which is not recursive, so locking here
    // would deadlock. path() is the locking way in from outside.
    std::string pathOf() const {
        return folder_.empty() ? std::string()
                               : (std::filesystem::path(folder_) / "analytics-events.log").string();
    }
    static constexpr off_t kMaxFileBytes = 1024 * 1024;

    bool openFile() {
        std::error_code ec;
        std::filesystem::create_directories(folder_, ec);
        const std::string p = pathOf();
        fd_ = ::open(p.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            Log::error("analytics: cannot open " + p + ": " + std::strerror(errno));
            return false;
        }
        off_t size = ::lseek(fd_, 0, SEEK_END);
        if (size > kMaxFileBytes) {
            // Grown past what one game's events make (or damaged, a huge file without lines): kept
            // beside it, and a fresh file started, so the start never reads all of it.
            const std::string previous = p + ".1";
            closeFile();
            // rename replaces an earlier ".1" file, so at most one old file is kept. The
            // descriptor is closed first because it would follow the renamed file, and new events
            // would land there.
            if (::rename(p.c_str(), previous.c_str()) != 0) {
                Log::error("analytics: cannot move " + p + " aside: " + std::strerror(errno));
                return false;
            }
            Log::warn("analytics: " + p + " was over " + std::to_string(kMaxFileBytes) +
                      " bytes; moved it to " + previous + " and started afresh");
            fd_ = ::open(p.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            if (fd_ < 0) {
                Log::error("analytics: cannot open " + p + ": " + std::strerror(errno));
                return false;
            }
            size = 0;
        }
        // Cut a line a crash left unfinished, back to the end of the last whole one, reading back in
        // blocks (the file is at most kMaxFileBytes).
        off_t keep = size;
        bool found = false;
        char block[4096];
        // keep is the length to retain. With 10000 bytes and the last newline at offset 4000, the
        // first block read (5904 to 9999) has none; the second starts at 1808, finds it at i =
        // 2193 and sets keep to 4001, just past the newline. A file that ends in a newline keeps
        // its size, and one with no newline is emptied.
        while (keep > 0 && !found) {
            const off_t from =
                keep > static_cast<off_t>(sizeof block) ? keep - static_cast<off_t>(sizeof block) : 0;
            const ssize_t n = ::pread(fd_, block, static_cast<std::size_t>(keep - from), from);
            if (n <= 0) break;
            for (ssize_t i = n; i > 0 && !found; --i) {
                if (block[i - 1] == '\n') {
                    keep = from + i;
                    found = true;
                }
            }
            if (!found) keep = from;
        }
        if (keep != size) {
            Log::warn("analytics: " + p + " ended in a line cut short; it is dropped");
            if (::ftruncate(fd_, keep) != 0)
                Log::error("analytics: cannot mend " + p + ": " + std::strerror(errno));
        }
        return true;
    }
    void closeFile() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    static std::string timeNow() {
        const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        std::tm tm{};
        gmtime_r(&t, &tm);
        char buf[32];
        std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
        return buf;
    }

    mutable std::mutex mutex_;
    std::string folder_;
    int fd_ = -1;
    std::vector<std::string> memory_;
};

EventFile& eventFile() {
    static EventFile file;
    return file;
}

Settings g_analyticsSettings;

}  // namespace

// Shared by the copies of a DependencyCheck and the task that completes it, so the caller may drop
// its handle and the continuations still run. The mutex guards the other fields; result means
// nothing until done is true.
struct DependencyCheck::State {
    std::mutex mutex;
    bool done = false;
    DependencyStatus result = DependencyStatus::Available;
    std::vector<std::function<void(DependencyStatus)>> continuations;
};

std::string_view name(DependencyStatus s) {
    static constexpr std::string_view names[] = {"available",  "disabled",        "invalid",  "missing",
                                                 "permission", "update required", "updating", "other"};
    // A number cast from settings may lie outside the enum; the range test keeps it from indexing
    // past the table, so 9 reads as "other".
    const int i = static_cast<int>(s);
    return i >= 0 && i < 8 ? names[i] : "other";
}

void DependencyCheck::then(std::function<void(DependencyStatus)> continuation) {
    std::unique_lock lock(state_->mutex);
    if (!state_->done) {
        state_->continuations.push_back(std::move(continuation));
        return;
    }
    const DependencyStatus result = state_->result;
    // Unlocked before the call, so a continuation may itself call then() or done() on this check
    // without blocking on the mutex.
    lock.unlock();
    if (continuation) continuation(result);
}

bool DependencyCheck::done() const {
    std::lock_guard lock(state_->mutex);
    return state_->done;
}

DependencyCheck checkAndFixDependencies() {
    note("check dependencies");
    auto state = std::make_shared<DependencyCheck::State>();
    World* w = World::current();
    if (!w) {
        Log::error("analytics: no world to work in");
        return DependencyCheck(state);
    }
    const Settings s = settings();
    // Completes on the service's thread, and the continuations run there.
    w->system<Service>().onThread(s.latency, [state, result = static_cast<DependencyStatus>(s.status)] {
        std::vector<std::function<void(DependencyStatus)>> run;
        {
            std::lock_guard lock(state->mutex);
            state->done = true;
            state->result = result;
            // Setting done and taking the list under one lock makes each continuation run once: a
            // then() before this point is in the list, and one after it sees done and runs its
            // own.
            run.swap(state->continuations);
        }
        note("dependencies " + std::string(name(result)));
        for (auto& c : run)
            if (c) c(result);
    });
    return DependencyCheck(state);
}

App& defaultApp() {
    note("default app");
    static App app("default");
    return app;
}

void logEvent(std::string_view eventName) {
    // The log and the file get the same printable text, so recordedEvents() returns that form and
    // not the raw name.
    const std::string printable = Log::printable(eventName);
    note("event " + printable);
    eventFile().append(printable);
}

void setFolder(const std::string& folder) {
    eventFile().setFolder(folder);
}

std::string eventsFile() {
    return eventFile().path();
}

std::vector<std::string> recordedEvents() {
    return eventFile().events();
}

const Settings& settings() {
    return g_analyticsSettings;
}
void setSettings(const Settings& s) {
    g_analyticsSettings = s;
}

}  // namespace kb::analytics
