// The game killed at random moments while it completes levels: after each kill the store must open,
// pass SQLite's integrity check, hold every write the game acknowledged, and show no progress key
// ("Level", "Snow", "TotalCash") going backwards. In a third of the runs another program holds the
// store's write lock for a while (a backup or sync tool): the game keeps its progress in memory and
// saves it once the lock is free. KERBSIDE_CRASH_KILLS sets the number of kills (200 by default),
// KERBSIDE_CRASH_SEED the seed of the moments.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.hpp"

extern char** environ;

namespace kb {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kProgressKeys[] = {"Level", "Snow", "TotalCash"};

long envNumber(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// City levels 0 to 2 over and over: the bus is put on each stop's bay, the walkers board, and the
// drop-off completes the level, which stores "Level" and "TotalCash".
std::string loopScript() {
    std::string s;
    for (int round = 0; round < 40; ++round) {
        for (int k = 0; k < 3; ++k) {
            s += "set @Level_Selection.LevelNO " + std::to_string(k) +
                 "\nload GamePlay\ncall Gameplay003 Skip\n";
            s += "move tag:Player @Player003.Parking[" + std::to_string(2 * k) + "]\nframes 1\nseconds 33\n";
            s += "move tag:Player @Player003.Parking[" + std::to_string(2 * k + 1) + "]\nseconds 26\n";
        }
    }
    return s;
}

struct Tally {
    int kills = 0;
    int unloadable = 0;
    int lost = 0;
    int backwards = 0;
    int acknowledged = 0;
    int locked = 0;                     // runs during which another program held the store's lock
    std::vector<std::string> problems;  // the first few, for the failure message

    void problem(int& counter, std::string text) {
        ++counter;
        if (problems.size() < 10) problems.push_back(std::move(text));
    }
};

// One game run: what it acknowledged, in order, and when its first few writes were acknowledged.
struct Run {
    std::vector<std::pair<std::string, std::string>> saved;  // key, value as logged
    std::vector<double> ackSeconds;
    bool killed = false;
};

// Parses `[info] preferences: saved "KEY" = VALUE`.
bool parseSaved(const std::string& line, std::string& key, std::string& value) {
    static const std::string kStart = "[info] preferences: saved \"";
    if (line.rfind(kStart, 0) != 0) return false;
    const std::size_t close = line.find("\" = ", kStart.size());
    if (close == std::string::npos) return false;
    key = line.substr(kStart.size(), close - kStart.size());
    value = line.substr(close + 4);
    return true;
}

// Another program that holds the store's write lock from `from` seconds for `hold` seconds (or until
// the run ends), as a backup or sync tool would.
struct LockHold {
    double from = 0, hold = 0;
};

class LockHolder {
public:
    LockHolder(const fs::path& file, std::optional<LockHold> hold) {
        if (!hold) return;
        thread_ = std::thread([this, file, h = *hold] {
            if (!sleepUnlessDone(h.from)) return;
            sqlite3* db = nullptr;
            if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
                sqlite3_busy_timeout(db, 1000);
                if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
                    sleepUnlessDone(h.hold);
                    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                }
            }
            sqlite3_close(db);
        });
    }
    ~LockHolder() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
    }

private:
    bool sleepUnlessDone(double seconds) {
        const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(seconds));
        while (!done_ && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return !done_;
    }
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// Starts the game; kills it `killAfter` seconds in, or `delay` after its `afterAcks`-th
// acknowledged write, whichever is set; `lock` has another program hold the store's lock meanwhile.
Run runGame(const fs::path& dataDir, const fs::path& script, std::optional<double> killAfter, int afterAcks,
            std::chrono::microseconds delay, std::optional<LockHold> lock = std::nullopt) {
    Run run;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const std::string data = dataDir.string(), scriptFile = script.string();
    const char* argv[] = {KERBSIDE_BINARY, "--headless", "--frame-step",     "0.05", "--data-dir",
                          data.c_str(),    "--script",   scriptFile.c_str(), nullptr};
    std::vector<std::string> envText = {"KERBSIDE_LOG_SAVES=1"};
    for (char** e = environ; *e; ++e) {
        if (std::string(*e).rfind("KERBSIDE_LOG_SAVES=", 0) != 0) envText.emplace_back(*e);
    }
    std::vector<char*> env;
    for (std::string& e : envText) env.push_back(e.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, KERBSIDE_BINARY, &actions, nullptr, const_cast<char**>(argv), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return run;
    }

    const auto started = Clock::now();
    LockHolder holder(dataDir / "prefs.sqlite", lock);
    std::optional<Clock::time_point> deadline;
    if (killAfter)
        deadline =
            started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(*killAfter));
    std::string pending;
    char buf[4096];
    bool open = true;
    while (open) {
        int waitMs = 1000;
        if (deadline && !run.killed) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            waitMs = static_cast<int>(std::clamp<long long>(left, 0, 1000));
            if (Clock::now() >= *deadline) {
                kill(pid, SIGKILL);
                run.killed = true;
            }
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        if (poll(&p, 1, run.killed ? 1000 : waitMs) <= 0) continue;
        const ssize_t n = read(pipeFds[0], buf, sizeof buf);
        if (n <= 0) {
            open = false;
            break;
        }
        pending.append(buf, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            std::string key, value;
            if (!parseSaved(line, key, value)) continue;
            run.saved.emplace_back(key, value);
            run.ackSeconds.push_back(std::chrono::duration<double>(Clock::now() - started).count());
            if (!killAfter && !run.killed && static_cast<int>(run.saved.size()) == afterAcks) {
                // The next write follows at once (the cash after the level): this lands in it or near.
                std::this_thread::sleep_for(delay);
                kill(pid, SIGKILL);
                run.killed = true;
            }
        }
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return run;
}

// The store as the next start of the game finds it: whether it passes the integrity check, its keys
// and the values of its integer keys.
bool readStore(const fs::path& file, std::set<std::string>& keys, std::map<std::string, long long>& ints,
               std::string& problem) {
    sqlite3* db = nullptr;
    bool ok = false;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            ok = text && std::string(text) == "ok";
            if (!ok) problem = text ? text : "no report";
        } else {
            problem = sqlite3_errmsg(db);
        }
        sqlite3_finalize(stmt);
        if (ok &&
            sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                keys.insert(key);
                if (sqlite3_column_int(stmt, 1) == 1) ints[key] = sqlite3_column_int64(stmt, 2);
            }
        }
        sqlite3_finalize(stmt);
    } else {
        problem = db ? sqlite3_errmsg(db) : "cannot open";
    }
    sqlite3_close(db);
    return ok;
}

// One data folder killed `kills` times in a row.
void killChain(int chain, int kills, unsigned seed, Tally& tally) {
    test::TempDir dir("kb-crash");
    const fs::path data = dir.path() / "data", script = dir.path() / "loop.txt";
    std::ofstream(script) << loopScript();
    std::mt19937 rng(seed * 7919u + static_cast<unsigned>(chain));
    std::map<std::string, long long> before;
    // The time to the fourth acknowledged write (two levels) sets the span of the kills at any moment.
    double span = 1.0;
    for (int i = 0; i < kills; ++i) {
        const bool anyMoment = i > 0 && rng() % 2 == 0;
        const int afterAcks = i == 0 ? 4 : 1 + static_cast<int>(rng() % 6);
        const std::chrono::microseconds delay(rng() % 3000);
        const std::optional<double> at =
            anyMoment ? std::optional<double>(std::uniform_real_distribution<double>(0, span)(rng))
                      : std::nullopt;
        std::optional<LockHold> lock;
        if (i > 0 && rng() % 3 == 0) {
            lock = LockHold{std::uniform_real_distribution<double>(0, span)(rng),
                            std::uniform_real_distribution<double>(0.2, 2.0)(rng)};
            ++tally.locked;
        }
        const Run run = runGame(data, script, at, afterAcks, delay, lock);
        if (i == 0 && run.ackSeconds.size() >= 4) span = 1.5 * run.ackSeconds[3];
        const std::string where = "chain " + std::to_string(chain) + " kill " + std::to_string(i) + ": ";
        if (!run.killed) tally.problem(tally.unloadable, where + "the game ended before it was killed");
        ++tally.kills;
        tally.acknowledged += static_cast<int>(run.saved.size());

        std::set<std::string> keys;
        std::map<std::string, long long> stored;
        std::string problem;
        if (!readStore(data / "prefs.sqlite", keys, stored, problem)) {
            tally.problem(tally.unloadable, where + "the store does not load: " + problem);
            continue;
        }
        for (const auto& e : fs::directory_iterator(data)) {
            if (e.path().filename().string().find(".corrupt-") != std::string::npos)
                tally.problem(tally.unloadable,
                              where + "the game moved its store aside: " + e.path().string());
        }
        std::map<std::string, long long> lastAck;
        for (const auto& [key, value] : run.saved) {
            const long long v = std::strtoll(value.c_str(), nullptr, 10);
            if (lastAck.contains(key) && v < lastAck[key])
                tally.problem(tally.backwards, where + "acknowledged \"" + key + "\" went back to " + value);
            lastAck[key] = v;
            if (!keys.contains(key))
                tally.problem(tally.lost, where + "acknowledged \"" + key + "\" is not stored");
        }
        for (const char* key : kProgressKeys) {
            const long long now = stored.contains(key) ? stored[key] : 0;
            // A later write may have landed unacknowledged; progress only grows, so the file holds at least
            // it.
            if (lastAck.contains(key) && now < lastAck[key])
                tally.problem(tally.lost, where + "acknowledged \"" + std::string(key) + "\" = " +
                                              std::to_string(lastAck[key]) + " is " + std::to_string(now));
            if (now < before[key])
                tally.problem(tally.backwards, where + "\"" + std::string(key) + "\" went from " +
                                                   std::to_string(before[key]) + " to " +
                                                   std::to_string(now));
            before[key] = now;
        }
    }
}

TEST(CrashSafety, KilledAtRandomMomentsTheStoreKeepsEveryAcknowledgedWrite) {
    const int kills = static_cast<int>(std::max(1L, envNumber("KERBSIDE_CRASH_KILLS", 200)));
    const unsigned seed = static_cast<unsigned>(envNumber("KERBSIDE_CRASH_SEED", 1));
    // Two data folders side by side keep both cores of a small machine busy.
    constexpr int kChains = 2;
    Tally tallies[kChains];
    std::vector<std::thread> threads;
    for (int c = 0; c < kChains; ++c) {
        threads.emplace_back(killChain, c, kills / kChains + (c < kills % kChains ? 1 : 0), seed,
                             std::ref(tallies[c]));
    }
    for (std::thread& t : threads) t.join();
    Tally all;
    for (const Tally& t : tallies) {
        all.kills += t.kills;
        all.unloadable += t.unloadable;
        all.lost += t.lost;
        all.backwards += t.backwards;
        all.acknowledged += t.acknowledged;
        all.locked += t.locked;
        all.problems.insert(all.problems.end(), t.problems.begin(), t.problems.end());
    }
    std::cout << "kills " << all.kills << " (" << all.locked << " with the lock held by another program)"
              << ", acknowledged writes " << all.acknowledged << ", unloadable stores " << all.unloadable
              << ", lost acknowledged writes " << all.lost << ", backwards steps " << all.backwards
              << " (seed " << seed << ")\n";
    std::string detail;
    for (const std::string& p : all.problems) detail += p + "\n";
    EXPECT_EQ(all.kills, kills);
    EXPECT_EQ(all.unloadable, 0) << detail;
    EXPECT_EQ(all.lost, 0) << detail;
    EXPECT_EQ(all.backwards, 0) << detail;
    // The loop must really write: at least one level completed per kill on average.
    EXPECT_GE(all.acknowledged, kills) << "the game hardly wrote: the kills tested nothing";
}

}  // namespace
}  // namespace kb
