#pragma once

// The preferences store: typed key-value pairs (int, float, text) in an SQLite file in the user's
// data folder. Every write is committed before it returns, so a crash loses no acknowledged write.
// A damaged file is moved aside and replaced by an empty store, so the game always starts.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kb {

// The numbers are stored in the file: do not renumber.
enum class PrefType { Int = 1, Float = 2, Text = 3 };

std::string_view toString(PrefType type);

class PrefsStore {
public:
    using Value = std::variant<int, float, std::string>;

    struct Entry {
        std::string key;
        PrefType type;
        Value value;

        bool operator==(const Entry&) const = default;
    };

    static constexpr std::string_view kFileName = "prefs.sqlite";

    // $XDG_DATA_HOME/kerbside, else $HOME/.local/share/kerbside.
    static std::filesystem::path defaultDataDir();
    // The store's file in a data folder.
    static std::filesystem::path fileIn(const std::filesystem::path& dataDir) { return dataDir / kFileName; }

    // An empty store in memory, until open() is called.
    PrefsStore();
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // Opens (or creates) the file, creating its folder if needed. An unusable file is moved aside
    // to <file>.corrupt-<UTC time> and replaced by an empty one. If no file can be used, the store
    // keeps its values in memory only. Every problem is logged as an error. Returns whether the
    // store is backed by the file.
    bool open(const std::filesystem::path& file);
    // Drops the file (if any) and starts an empty store in memory.
    void openInMemory();

    bool persistent() const { return !file_.empty(); }
    // The file backing the store, empty when in memory.
    const std::filesystem::path& file() const { return file_; }

    // An absent key, or one written with another type, reads as `def`.
    int getInt(std::string_view key, int def = 0) const;
    float getFloat(std::string_view key, float def = 0.0f) const;
    std::string getString(std::string_view key, std::string_view def = "") const;

    // Each write replaces the key's value and type. Returns false (and logs an error) on failure.
    bool setInt(std::string_view key, int value);
    bool setFloat(std::string_view key, float value);
    bool setString(std::string_view key, std::string_view value);

    bool hasKey(std::string_view key) const;
    bool remove(std::string_view key);
    bool removeAll();

    // Moves committed writes from the write-ahead log into the main file. Writes are durable
    // without it; this only keeps the log short.
    void save();

    // Every entry, sorted by key (byte order).
    std::vector<Entry> all() const;

private:
    enum class Attempt { Ok, Unusable, Unavailable };

    Attempt attempt(const std::filesystem::path& file, std::string& reason);
    bool prepareStatements(std::string& reason);
    void close();
    bool write(std::string_view key, PrefType type, const Value& value);
    bool run(sqlite3_stmt* stmt, std::string_view what, std::optional<std::string_view> key) const;
    std::string where() const;

    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* set_ = nullptr;
    sqlite3_stmt* has_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    sqlite3_stmt* removeAll_ = nullptr;
    sqlite3_stmt* all_ = nullptr;
};

}  // namespace kb
