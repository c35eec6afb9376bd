#include "engine/store/prefs.hpp"

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <system_error>

#include "engine/platform/log.hpp"

namespace kb {

namespace fs = std::filesystem;

namespace {

constexpr int kBusyTimeoutMs = 2000;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value)";

// Rewriting a key with the value it already has changes no page, so it costs no disk sync:
// scripts that store a value every frame stay cheap.
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value "
    "WHERE prefs.type IS NOT excluded.type OR prefs.value IS NOT excluded.value";

// Resets a statement when a call is done with it, whatever way it leaves.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~StatementUse() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* stmt_;
};

void bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    // A null pointer would bind SQL NULL rather than an empty text.
    sqlite3_bind_text64(stmt, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string columnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    const int bytes = sqlite3_column_bytes(stmt, column);
    return text ? std::string(text, static_cast<std::size_t>(bytes)) : std::string();
}

int clampToInt(sqlite3_int64 v) {
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

bool validType(int t) {
    return t >= 1 && t <= 3;
}

// The value column of a row of the given type.
PrefsStore::Value readValue(sqlite3_stmt* stmt, int column, PrefType type) {
    switch (type) {
        case PrefType::Int:
            return clampToInt(sqlite3_column_int64(stmt, column));
        case PrefType::Float:
            // SQLite stores NaN as NULL.
            if (sqlite3_column_type(stmt, column) == SQLITE_NULL)
                return std::numeric_limits<float>::quiet_NaN();
            return static_cast<float>(sqlite3_column_double(stmt, column));
        case PrefType::Text:
            break;
    }
    return columnText(stmt, column);
}

// Keys come from scripts and stored files; keep log lines on one line.
std::string quoted(std::string_view text) {
    return "\"" + Log::printable(text) + "\"";
}

// SQLite's integrity report can run over many lines; the start of it says enough.
std::string shortReport(std::string text) {
    constexpr std::size_t kMax = 160;
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
    if (text.size() > kMax) text = text.substr(0, kMax) + "...";
    return text;
}

std::string utcStamp() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

fs::path withSuffix(const fs::path& p, std::string_view suffix) {
    fs::path out = p;
    out += suffix;
    return out;
}

bool existsNoFollow(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// Moves the file and its write-ahead log and shared-memory files to <file>.corrupt-<stamp>.
// The log must go too: left in place, a fresh file could pick it up.
bool moveAside(const fs::path& file, fs::path& aside, std::string& error) {
    const fs::path base = withSuffix(file, ".corrupt-" + utcStamp());
    aside = base;
    for (int n = 2; existsNoFollow(aside) || existsNoFollow(withSuffix(aside, "-wal")); ++n) {
        aside = withSuffix(base, "-" + std::to_string(n));
    }
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        error = "could not move it to " + aside.string() + ": " + ec.message();
        return false;
    }
    for (std::string_view side : {"-wal", "-shm"}) {
        const fs::path from = withSuffix(file, side);
        if (!existsNoFollow(from)) continue;
        fs::rename(from, withSuffix(aside, side), ec);
        if (ec) {
            error = "could not move " + from.string() + " aside: " + ec.message();
            return false;
        }
    }
    return true;
}

// Whether an error means the file itself is unusable (move it aside) rather than busy or the disk
// failing for now (leave it alone: it may be fine next time).
bool fileIsAtFault(int rc) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_READONLY:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string_view toString(PrefType type) {
    switch (type) {
        case PrefType::Int:
            return "int";
        case PrefType::Float:
            return "float";
        case PrefType::Text:
            return "string";
    }
    return "?";
}

fs::path PrefsStore::defaultDataDir() {
    // The XDG rules ignore a relative $XDG_DATA_HOME.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "kerbside";
    const char* home = std::getenv("HOME");
    if (home && *home) return fs::path(home) / ".local" / "share" / "kerbside";
    return fs::path(".local") / "share" / "kerbside";
}

PrefsStore::PrefsStore() {
    openInMemory();
}

PrefsStore::~PrefsStore() {
    close();
}

void PrefsStore::close() {
    for (sqlite3_stmt** s : {&get_, &set_, &has_, &remove_, &removeAll_, &all_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    file_.clear();
}

void PrefsStore::openInMemory() {
    close();
    std::string reason;
    if (attempt(":memory:", reason) != Attempt::Ok) {
        // Only an out-of-memory machine gets here; every call then returns its default.
        Log::error("could not start the in-memory preferences store: " + reason);
        close();
    }
}

bool PrefsStore::open(const fs::path& given) {
    close();
    // Absolute, so SQLite never reads a name like "file:x" as a URI, and the log names the file fully.
    std::error_code ec;
    fs::path file = fs::absolute(given, ec);
    if (ec) file = given;
    auto fallBack = [&](const std::string& why) {
        Log::error("preferences file " + file.string() + ": " + why +
                   "; keeping preferences in memory only, they will not be saved");
        openInMemory();
        return false;
    };

    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), ec);
        if (ec) {
            return fallBack("could not create folder " + file.parent_path().string() + ": " + ec.message());
        }
    }

    std::string reason;
    Attempt result = attempt(file, reason);
    if (result == Attempt::Ok) return true;
    close();
    if (result == Attempt::Unavailable || !existsNoFollow(file)) return fallBack(reason);

    fs::path aside;
    std::string moveError;
    if (!moveAside(file, aside, moveError)) return fallBack(reason + "; " + moveError);
    Log::error("preferences file " + file.string() + " is unusable (" + reason + "); moved it to " +
               aside.string() + " and started with empty preferences");

    result = attempt(file, reason);
    if (result == Attempt::Ok) return true;
    close();
    return fallBack("could not create a fresh store: " + reason);
}

PrefsStore::Attempt PrefsStore::attempt(const fs::path& file, std::string& reason) {
    const bool memory = file == ":memory:";
    std::error_code ec;
    if (!memory && existsNoFollow(file) && !fs::is_regular_file(file, ec)) {
        reason = "not a regular file";
        return Attempt::Unusable;
    }

    int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](int code, std::string_view what) {
        reason = std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
        return fileIsAtFault(code) ? Attempt::Unusable : Attempt::Unavailable;
    };
    if (rc != SQLITE_OK) return fail(rc, "could not open it");
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // A file found damaged is moved aside as it is: closing must not write the log into it.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // The first statement reads the header: this is where a file that is not a database shows.
    sqlite3_stmt* stmt = nullptr;
    // The full check, not the quick one: only it compares the key index with the table, and a file
    // whose index has lost rows would take writes that no read finds again.
    rc = sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    std::string check = rc == SQLITE_ROW ? columnText(stmt, 0) : "";
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW) return fail(rc, "could not read it");
    if (check != "ok") {
        reason = "integrity check failed: " + shortReport(check);
        return Attempt::Unusable;
    }

    rc = sqlite3_prepare_v2(db_, "PRAGMA table_info(prefs)", -1, &stmt, nullptr);
    std::vector<std::string> columns;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) columns.push_back(columnText(stmt, 1));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return fail(rc, "could not read its layout");
    if (!columns.empty() && columns != std::vector<std::string>{"key", "type", "value"}) {
        reason = "table prefs has unexpected columns";
        return Attempt::Unusable;
    }

    // Only now may the file change: one found unusable above is moved aside byte for byte.
    rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    std::string mode = rc == SQLITE_ROW ? columnText(stmt, 0) : "";
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW) return fail(rc, "could not switch it to write-ahead logging");
    if (!memory && mode != "wal") {
        reason = "could not switch it to write-ahead logging (journal mode is " + mode + ")";
        return Attempt::Unavailable;
    }

    rc = sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "could not create the table");
    // Each commit reaches the disk before the write returns, even across a power cut.
    rc = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "could not set it up");
    if (!prepareStatements(reason)) return Attempt::Unavailable;

    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    if (!memory) file_ = file;
    return Attempt::Ok;
}

bool PrefsStore::prepareStatements(std::string& reason) {
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&get_, "SELECT type, value FROM prefs WHERE key = ?1"},
        {&set_, kUpsert},
        {&has_, "SELECT 1 FROM prefs WHERE key = ?1"},
        {&remove_, "DELETE FROM prefs WHERE key = ?1"},
        {&removeAll_, "DELETE FROM prefs"},
        {&all_, "SELECT key, type, value FROM prefs ORDER BY key"},
    };
    for (const auto& [stmt, sql] : statements) {
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK) {
            reason = std::string("could not prepare a statement: ") + sqlite3_errmsg(db_);
            return false;
        }
    }
    return true;
}

std::string PrefsStore::where() const {
    return persistent() ? file_.string() : std::string("memory");
}

bool PrefsStore::run(sqlite3_stmt* stmt, std::string_view what, std::optional<std::string_view> key) const {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    Log::error("preferences (" + where() + "): could not " + std::string(what) +
               (key ? " " + quoted(*key) : "") + ": " + sqlite3_errmsg(db_));
    return false;
}

int PrefsStore::getInt(std::string_view key, int def) const {
    if (!db_) return def;
    StatementUse use(get_);
    bindText(get_, 1, key);
    if (!run(get_, "read", key) || sqlite3_data_count(get_) == 0) return def;
    if (sqlite3_column_int(get_, 0) != static_cast<int>(PrefType::Int)) return def;
    return std::get<int>(readValue(get_, 1, PrefType::Int));
}

float PrefsStore::getFloat(std::string_view key, float def) const {
    if (!db_) return def;
    StatementUse use(get_);
    bindText(get_, 1, key);
    if (!run(get_, "read", key) || sqlite3_data_count(get_) == 0) return def;
    if (sqlite3_column_int(get_, 0) != static_cast<int>(PrefType::Float)) return def;
    return std::get<float>(readValue(get_, 1, PrefType::Float));
}

std::string PrefsStore::getString(std::string_view key, std::string_view def) const {
    if (!db_) return std::string(def);
    StatementUse use(get_);
    bindText(get_, 1, key);
    if (!run(get_, "read", key) || sqlite3_data_count(get_) == 0) return std::string(def);
    if (sqlite3_column_int(get_, 0) != static_cast<int>(PrefType::Text)) return std::string(def);
    return std::get<std::string>(readValue(get_, 1, PrefType::Text));
}

bool PrefsStore::setInt(std::string_view key, int value) {
    return write(key, PrefType::Int, value);
}

bool PrefsStore::setFloat(std::string_view key, float value) {
    return write(key, PrefType::Float, value);
}

bool PrefsStore::setString(std::string_view key, std::string_view value) {
    return write(key, PrefType::Text, std::string(value));
}

bool PrefsStore::write(std::string_view key, PrefType type, const Value& value) {
    if (!db_) {
        Log::error("preferences: no store to write " + quoted(key) + " to");
        return false;
    }
    StatementUse use(set_);
    bindText(set_, 1, key);
    sqlite3_bind_int(set_, 2, static_cast<int>(type));
    if (const int* i = std::get_if<int>(&value)) {
        sqlite3_bind_int64(set_, 3, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
        sqlite3_bind_double(set_, 3, static_cast<double>(*f));
    } else {
        bindText(set_, 3, std::get<std::string>(value));
    }
    return run(set_, "write", key);
}

bool PrefsStore::hasKey(std::string_view key) const {
    if (!db_) return false;
    StatementUse use(has_);
    bindText(has_, 1, key);
    return run(has_, "look up", key) && sqlite3_data_count(has_) > 0;
}

bool PrefsStore::remove(std::string_view key) {
    if (!db_) return false;
    StatementUse use(remove_);
    bindText(remove_, 1, key);
    return run(remove_, "remove", key);
}

bool PrefsStore::removeAll() {
    if (!db_) return false;
    StatementUse use(removeAll_);
    return run(removeAll_, "remove all keys", std::nullopt);
}

void PrefsStore::save() {
    if (!db_ || !persistent()) return;
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY) {
        Log::error("preferences (" + where() + "): could not checkpoint: " + sqlite3_errmsg(db_));
    }
}

std::vector<PrefsStore::Entry> PrefsStore::all() const {
    std::vector<Entry> out;
    if (!db_) return out;
    StatementUse use(all_);
    int rc;
    while ((rc = sqlite3_step(all_)) == SQLITE_ROW) {
        const int t = sqlite3_column_int(all_, 1);
        if (!validType(t)) continue;  // written by something else; no typed read can see it
        const auto type = static_cast<PrefType>(t);
        out.push_back(Entry{columnText(all_, 0), type, readValue(all_, 2, type)});
    }
    if (rc != SQLITE_DONE) {
        Log::error("preferences (" + where() + "): could not list the keys: " + sqlite3_errmsg(db_));
    }
    return out;
}

}  // namespace kb
