#pragma once

// The preferences store: typed key-value pairs (int, float, text) in an SQLite file in the user's
// data folder. Every write is committed before it returns, so a crash loses no acknowledged write.
// Only a damaged file is moved aside and replaced by an empty store. A file that cannot be used for
// now (no permission, a folder in the way, a full disk, another program holding its lock) is left as
// it is: the store keeps the values in memory, tries the file again on later writes, on tryAgain() and
// flush(), and once it opens writes what changed meanwhile.

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kb {

// The numbers are stored in the file: do not renumber.
enum class PrefType { Int = 1, Float = 2, Text = 3 };

std::string_view toString(PrefType type);

// Where the values go: memory by choice (tests, a store never opened), the file, or memory because
// the file cannot be used right now.
enum class PrefsStatus { Memory, Saving, NotSaving };

class PrefsConnection;

class PrefsStore {
public:
    using Value = std::variant<int, float, std::string>;

    struct Entry {
        std::string key;
        PrefType type;
        Value value;

        bool operator==(const Entry&) const = default;
    };

    // A key the session changed while the file could not be used: its value before the first such
    // change, its value in the file once it opens again, and the session's value (nullopt: absent).
    struct Change {
        std::optional<Value> before;
        std::optional<Value> stored;
        std::optional<Value> now;
    };
    // Picks the value the file keeps (nullopt: remove the key). Without one the session's value wins.
    using Merge = std::optional<Value> (*)(const Change& change);

    static constexpr std::string_view kFileName = "prefs.sqlite";
    static constexpr std::chrono::milliseconds kRetryInterval{3000};

    // $XDG_DATA_HOME/kerbside, else $HOME/.local/share/kerbside; empty when neither is set (an
    // absolute $XDG_DATA_HOME or a $HOME): never a folder relative to wherever the game started.
    static std::filesystem::path defaultDataDir();
    // SQLite names its files by full path, up to 512 bytes with the "-journal" ending: a data folder
    // longer than this cannot hold a store.
    static constexpr std::size_t kMaxFolderBytes = 480;
    // Why `dataDir` cannot hold a store (its absolute path is too long), or empty when it can.
    static std::string folderProblem(const std::filesystem::path& dataDir);
    // The store's file in a data folder.
    static std::filesystem::path fileIn(const std::filesystem::path& dataDir) { return dataDir / kFileName; }
    // Moves a store's file, with its write-ahead log, to <file>.<label>-<UTC time> (for a player who
    // starts over: nothing is deleted). Only while no store has the file open. Returns where it went;
    // nullopt with an empty error when there was no file, with the reason when it could not be moved.
    static std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file,
                                                          std::string_view label, std::string& error);

    // An empty store in memory, until open() is called.
    PrefsStore();
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // Opens (or creates) the file, creating its folder if needed. A file SQLite finds damaged, or
    // whose table is not the store's, is moved aside to <file>.corrupt-<UTC time> and replaced by an
    // empty one. Any other failure leaves the file untouched: the store starts in memory with what it
    // could read of the file, logs one error and tries again on later writes. Returns whether the
    // store is backed by the file.
    bool open(const std::filesystem::path& file);
    // Drops the file (if any) and starts an empty store in memory.
    void openInMemory();

    PrefsStatus status() const;
    bool persistent() const { return status() == PrefsStatus::Saving; }
    // The file backing the store, empty when in memory.
    const std::filesystem::path& file() const;
    // The file the store saves to, or will try again (empty for a store in memory by choice).
    const std::filesystem::path& target() const { return target_; }
    // Why the file cannot be used, while the status is NotSaving.
    const std::string& problem() const { return problem_; }

    // How long a store that cannot save waits before trying the file again on a write.
    void setRetryInterval(std::chrono::milliseconds interval) { retryInterval_ = interval; }
    // How a key changed while the file could not be used is written once it opens.
    void setMerge(std::string key, Merge merge);
    // Logs one information line after each write that changed the file (for crash tests).
    void setLogWrites(bool on) { logWrites_ = on; }

    // An absent key, or one holding another type, reads as `def`; a value of the wrong type is
    // reported once in the error log.
    int getInt(std::string_view key, int def = 0) const;
    float getFloat(std::string_view key, float def = 0.0f) const;
    std::string getString(std::string_view key, std::string_view def = "") const;

    // Each write replaces the key's value and type. Returns false (and logs an error) when the value
    // could not be kept at all; a value kept in memory while the file cannot be used returns true.
    bool setInt(std::string_view key, int value);
    bool setFloat(std::string_view key, float value);
    bool setString(std::string_view key, std::string_view value);

    bool hasKey(std::string_view key) const;
    bool remove(std::string_view key);
    bool removeAll();

    // While the store cannot save: tries the file again once the retry interval has passed since the
    // last try (the game calls this every frame, so freed space or a released lock is used soon).
    void tryAgain();
    // Tries the file again now, whatever the interval (at exit). Returns whether nothing is left unsaved.
    bool flush();

    // Moves committed writes from the write-ahead log into the main file. Writes are durable
    // without it; this only keeps the log short. A store that cannot save tries the file again.
    void save();

    // Every entry, sorted by key (byte order).
    std::vector<Entry> all() const;

private:
    void close();
    bool write(std::string_view key, const Value& value);
    bool change(std::string_view what, std::optional<std::string_view> key, const Value* value);
    std::optional<Value> lookup(std::string_view key, PrefType type) const;
    std::unique_ptr<PrefsConnection> connect(std::string& reason, bool& fresh);
    void goOffline(const std::string& why, PrefsConnection* from);
    void noteChange(std::string_view key);
    void retry();
    bool writeBack(PrefsConnection& file, bool fresh);
    std::string where() const;

    std::unique_ptr<PrefsConnection> conn_;
    std::filesystem::path target_;
    std::string problem_;
    // Keys changed while not saving, with their values before the first change.
    std::map<std::string, std::optional<Value>, std::less<>> changed_;
    std::map<std::string, Merge, std::less<>> merges_;
    // Keys whose wrong-typed value has been reported (until written again).
    mutable std::set<std::string, std::less<>> misread_;
    std::chrono::milliseconds retryInterval_ = kRetryInterval;
    std::chrono::steady_clock::time_point lastTry_{};
    bool logWrites_ = false;
};

}  // namespace kb
