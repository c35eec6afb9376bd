#include "engine/store/prefs.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <system_error>

#include "engine/platform/log.hpp"
#include "engine/platform/numbers.hpp"
#include "engine/platform/web.hpp"

namespace kb {

namespace fs = std::filesystem;

// One SQLite connection with the statements the store runs on it.
class PrefsConnection {
public:
    PrefsConnection() = default;
    PrefsConnection(const PrefsConnection&) = delete;
    PrefsConnection& operator=(const PrefsConnection&) = delete;
    ~PrefsConnection() {
        for (sqlite3_stmt* s : {get, set, has, remove, removeAll, all}) sqlite3_finalize(s);
        if (db) sqlite3_close_v2(db);
    }
    std::string error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    sqlite3* db = nullptr;
    fs::path file;  // empty for a connection to memory
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* has = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;
    sqlite3_stmt* all = nullptr;
};

namespace {

// Another program (a backup or sync tool, a second game) may hold the write lock. A short wait covers
// a second game's own writes; past it the store keeps the value in memory and tries again later, so a
// frame is never held up for long.
constexpr int kBusyTimeoutMs = 50;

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

// Keys come from scripts and stored files; keep log lines on one line.
std::string inQuotes(std::string_view text) {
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

// Moves the file and its write-ahead log and shared-memory files to <file>.<label>-<stamp>.
// The log must go too: left in place, a fresh file could pick it up.
bool moveAsideAs(const fs::path& file, std::string_view label, fs::path& aside, std::string& error) {
    const fs::path base = withSuffix(file, "." + std::string(label) + "-" + utcStamp());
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

using Value = PrefsStore::Value;

PrefType typeOf(const Value& v) {
    return static_cast<PrefType>(v.index() + 1);
}

std::string_view aType(PrefType type) {
    switch (type) {
        case PrefType::Int:
            return "an int";
        case PrefType::Float:
            return "a float";
        case PrefType::Text:
            break;
    }
    return "a string";
}

std::string shownText(std::string_view text) {
    constexpr std::size_t kMax = 40;
    if (text.size() > kMax) return inQuotes(text.substr(0, kMax)) + "...";
    return inQuotes(text);
}

std::string shown(const Value& v) {
    if (const int* i = std::get_if<int>(&v)) return std::to_string(*i);
    if (const float* f = std::get_if<float>(&v)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(*f));
        return buf;
    }
    return shownText(std::get<std::string>(v));
}

template <typename T>
bool parseWhole(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = kb::fromChars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

// The value of a row, if its value column holds what its type column says; otherwise nullopt and,
// when asked, what the row holds, for the log.
std::optional<Value> decode(sqlite3_stmt* stmt, int typeColumn, int valueColumn, std::string* found) {
    const int type = sqlite3_column_int(stmt, typeColumn);
    const int held = sqlite3_column_type(stmt, valueColumn);
    switch (type) {
        case static_cast<int>(PrefType::Int): {
            if (held == SQLITE_INTEGER) return clampToInt(sqlite3_column_int64(stmt, valueColumn));
            sqlite3_int64 v = 0;
            if (held == SQLITE_TEXT && parseWhole(columnText(stmt, valueColumn), v)) return clampToInt(v);
            break;
        }
        case static_cast<int>(PrefType::Float): {
            // SQLite stores NaN as NULL.
            if (held == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
            if (held == SQLITE_FLOAT || held == SQLITE_INTEGER)
                return static_cast<float>(sqlite3_column_double(stmt, valueColumn));
            double v = 0;
            if (held == SQLITE_TEXT && parseWhole(columnText(stmt, valueColumn), v))
                return static_cast<float>(v);
            break;
        }
        case static_cast<int>(PrefType::Text):
            if (held != SQLITE_BLOB) return columnText(stmt, valueColumn);
            break;
        default:
            if (found) *found = "a value of unknown type " + std::to_string(type);
            return std::nullopt;
    }
    if (found) {
        switch (held) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                *found = columnText(stmt, valueColumn);
                break;
            case SQLITE_TEXT:
                *found = shownText(columnText(stmt, valueColumn));
                break;
            case SQLITE_BLOB:
                *found = "binary data";
                break;
            default:
                *found = "nothing (NULL)";
                break;
        }
        *found += " stored as " + std::string(aType(static_cast<PrefType>(type)));
    }
    return std::nullopt;
}

// Every row whose value matches its type, sorted by key; rc gets the last step's result.
std::vector<PrefsStore::Entry> rowsOf(sqlite3_stmt* stmt, int& rc) {
    std::vector<PrefsStore::Entry> out;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // Rows written by something else that no typed read can see are left out.
        if (auto v = decode(stmt, 1, 2, nullptr))
            out.push_back({columnText(stmt, 0), typeOf(*v), std::move(*v)});
    }
    return out;
}

// The key's value whatever its type, without a word if it has none.
std::optional<Value> fetch(PrefsConnection& c, std::string_view key) {
    StatementUse use(c.get);
    bindText(c.get, 1, key);
    if (sqlite3_step(c.get) != SQLITE_ROW) return std::nullopt;
    return decode(c.get, 0, 1, nullptr);
}

// Writes `value` under `key`, removes the key (no value) or every key (no key). SQLite's result.
int apply(PrefsConnection& c, std::optional<std::string_view> key, const Value* value) {
    sqlite3_stmt* stmt = !key ? c.removeAll : value ? c.set : c.remove;
    StatementUse use(stmt);
    if (key) bindText(stmt, 1, *key);
    if (key && value) {
        sqlite3_bind_int(stmt, 2, static_cast<int>(typeOf(*value)));
        if (const int* i = std::get_if<int>(value)) {
            sqlite3_bind_int64(stmt, 3, *i);
        } else if (const float* f = std::get_if<float>(value)) {
            sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
        } else {
            bindText(stmt, 3, std::get<std::string>(*value));
        }
    }
    return sqlite3_step(stmt);
}

// Only a file that SQLite reports damaged is moved aside; anything else (no permission, a folder in
// the way, a full disk, a lock) may be fine next time, and the file holds the player's progress.
bool damaged(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool busy(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

enum class Attempt { Ok, Damaged, Unavailable };

// Whether the file's table is the store's own. A table another program made (other columns, no
// primary key on the key, a view, triggers) would fail every write, or every session, for good:
// such a file counts as damaged. An empty `problem` with SQLITE_OK means it is fine (or not there).
int checkShape(sqlite3* db, std::string& problem) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(
        db,
        "SELECT type FROM sqlite_schema WHERE name = 'prefs' COLLATE NOCASE AND type IN ('table', 'view')",
        -1, &stmt, nullptr);
    std::string kind;
    if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) kind = columnText(stmt, 0);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return rc;
    if (kind.empty()) return SQLITE_OK;
    if (kind != "table") {
        problem = "prefs is a " + kind + ", not a table";
        return SQLITE_OK;
    }

    struct Column {
        std::string name, type;
        int pk, hidden;
        bool operator==(const Column&) const = default;
    };
    std::vector<Column> columns;
    rc = sqlite3_prepare_v2(db, "PRAGMA table_xinfo(prefs)", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            std::string type = columnText(stmt, 2);
            for (char& ch : type) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            columns.push_back(
                {columnText(stmt, 1), type, sqlite3_column_int(stmt, 5), sqlite3_column_int(stmt, 6)});
        }
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return rc;
    std::vector<Column> expected = {{"key", "TEXT", 1, 0}, {"type", "INTEGER", 0, 0}, {"value", "", 0, 0}};
    if (columns == expected) {
        rc = sqlite3_prepare_v2(
            db,
            "SELECT count(*) FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = 'prefs' COLLATE NOCASE",
            -1, &stmt, nullptr);
        int triggers = 0;
        if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW)
            triggers = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_ROW) return rc;
        if (triggers > 0) problem = "table prefs has triggers";
        return SQLITE_OK;
    }
    for (Column& c : columns) c.pk = c.name == "key";
    for (Column& c : expected) c.pk = c.name == "key";
    problem = columns == expected ? "table prefs has no primary key on its key column"
                                  : "table prefs has unexpected columns";
    return SQLITE_OK;
}

bool prepareStatements(PrefsConnection& c, std::string& reason) {
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&c.get, "SELECT type, value FROM prefs WHERE key = ?1"},
        {&c.set, kUpsert},
        {&c.has, "SELECT 1 FROM prefs WHERE key = ?1"},
        {&c.remove, "DELETE FROM prefs WHERE key = ?1"},
        {&c.removeAll, "DELETE FROM prefs"},
        {&c.all, "SELECT key, type, value FROM prefs ORDER BY key"},
    };
    for (const auto& [stmt, sql] : statements) {
        if (sqlite3_prepare_v3(c.db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK) {
            reason = "could not prepare a statement: " + c.error();
            return false;
        }
    }
    return true;
}

// Opens `file` (":memory:" for memory) on `c`, checks it and sets it up.
Attempt attempt(PrefsConnection& c, const fs::path& file, std::string& reason) {
    const bool memory = file == ":memory:";
    std::error_code ec;
    if (!memory && existsNoFollow(file) && !fs::is_regular_file(file, ec)) {
        reason = "it is not a file";
        return Attempt::Unavailable;
    }

    int rc = sqlite3_open_v2(file.c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](int code, std::string_view what) {
        reason = std::string(what) + ": " + (c.db ? sqlite3_errmsg(c.db) : sqlite3_errstr(code));
        return damaged(code) ? Attempt::Damaged : Attempt::Unavailable;
    };
    if (rc != SQLITE_OK) return fail(rc, "could not open it");
    sqlite3_extended_result_codes(c.db, 1);
    sqlite3_busy_timeout(c.db, kBusyTimeoutMs);
    // A file found damaged is moved aside as it is: closing must not write the log into it.
    sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // The first statement reads the header: this is where a file that is not a database shows.
    sqlite3_stmt* stmt = nullptr;
    // The full check, not the quick one: only it compares the key index with the table, and a file
    // whose index has lost rows would take writes that no read finds again.
    rc = sqlite3_prepare_v2(c.db, "PRAGMA integrity_check", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    std::string check = rc == SQLITE_ROW ? columnText(stmt, 0) : "";
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW) return fail(rc, "could not read it");
    if (check != "ok") {
        reason = "integrity check failed: " + shortReport(check);
        return Attempt::Damaged;
    }

    std::string problem;
    rc = checkShape(c.db, problem);
    if (rc != SQLITE_OK) return fail(rc, "could not read its layout");
    if (!problem.empty()) {
        reason = problem;
        return Attempt::Damaged;
    }
    if (!memory && sqlite3_db_readonly(c.db, "main") == 1) {
        reason = "SQLite opened it read-only";
        return Attempt::Unavailable;
    }

    // Only now may the file change: one found damaged above is moved aside byte for byte.
    rc = sqlite3_prepare_v2(c.db, "PRAGMA journal_mode=WAL", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    std::string mode = rc == SQLITE_ROW ? columnText(stmt, 0) : "";
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW) return fail(rc, "could not switch it to write-ahead logging");
    if (!memory && mode != "wal") {
        reason = "could not switch it to write-ahead logging (journal mode is " + mode + ")";
        return Attempt::Unavailable;
    }

    rc = sqlite3_exec(c.db, kCreateTable, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "could not create the table");
    // Each commit reaches the disk before the write returns, even across a power cut.
    rc = sqlite3_exec(c.db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "could not set it up");
    if (!prepareStatements(c, reason)) return Attempt::Unavailable;

    sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    if (!memory) c.file = file;
    return Attempt::Ok;
}

// The file as an SQLite URI that reads it as it is on disk, taking no locks and ignoring any log.
std::string immutableUri(const fs::path& file) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char ch : file.string()) {
        if (std::isalnum(ch) || ch == '/' || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
            uri += static_cast<char>(ch);
        } else {
            uri += '%';
            uri += kHex[ch >> 4];
            uri += kHex[ch & 15];
        }
    }
    return uri + "?immutable=1";
}

std::vector<PrefsStore::Entry> rowsOfFile(const std::string& name, int flags) {
    PrefsConnection c;
    if (sqlite3_open_v2(name.c_str(), &c.db, SQLITE_OPEN_READONLY | flags, nullptr) != SQLITE_OK) return {};
    if (sqlite3_prepare_v2(c.db, "SELECT key, type, value FROM prefs ORDER BY key", -1, &c.all, nullptr) !=
        SQLITE_OK)
        return {};
    int rc = SQLITE_OK;
    auto rows = rowsOf(c.all, rc);
    return rc == SQLITE_DONE ? rows : std::vector<PrefsStore::Entry>{};
}

// A store in memory; null, logged, only on a machine out of memory (every call then gives its default).
std::unique_ptr<PrefsConnection> inMemory() {
    auto c = std::make_unique<PrefsConnection>();
    std::string reason;
    if (attempt(*c, ":memory:", reason) == Attempt::Ok) return c;
    Log::error("could not start the in-memory preferences store: " + reason);
    return nullptr;
}

// SQLite says "unable to open database file" for most of what stops it; the player's log should say
// which it is.
std::string explained(const fs::path& file, const std::string& reason) {
    std::error_code ec;
    auto denied = [](const fs::path& p, int mode) {
        return faccessat(AT_FDCWD, p.c_str(), mode, AT_EACCESS) != 0 && errno == EACCES;
    };
    std::string why;
    for (std::string_view side : {"-wal", "-shm"}) {
        const fs::path p = withSuffix(file, side);
        if (existsNoFollow(p) && !fs::is_regular_file(p, ec))
            why = p.string() + " is in the way: it is not a file";
    }
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    if (why.empty()) {
        if (existsNoFollow(file) && denied(file, R_OK)) {
            why = "no permission to read it";
        } else if (existsNoFollow(file) && denied(file, W_OK)) {
            why = "no permission to write it";
        } else if (denied(folder, W_OK | X_OK)) {
            why = "no permission to write in " + folder.string();
        }
    }
    return why.empty() ? reason : why + " (" + reason + ")";
}

// SQLite calls a full disk "disk I/O error" when the log or shared-memory file cannot grow: say so.
std::string explainedWrite(int rc, int systemErrno, const std::string& error) {
    const int primary = rc & 0xff;
    if (primary == SQLITE_FULL || (primary == SQLITE_IOERR && systemErrno == ENOSPC))
        return "the disk is full (" + error + ")";
    return error;
}

// What can still be read of a file the store cannot use, so the session goes on with the player's
// progress; nothing when it cannot be read either.
std::vector<PrefsStore::Entry> readableRows(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return {};
    auto rows = rowsOfFile(file.string(), 0);
    if (!rows.empty()) return rows;
    // A read-only folder, or a folder where the log should be, stops SQLite's own reading. Without a
    // log holding writes, the main file has every one of them and can be read as it is.
    const fs::path wal = withSuffix(file, "-wal");
    if (fs::is_regular_file(wal, ec) && fs::file_size(wal, ec) > 0) return {};
    return rowsOfFile(immutableUri(file), SQLITE_OPEN_URI);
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

std::optional<fs::path> PrefsStore::moveAside(const fs::path& file, std::string_view label,
                                              std::string& error) {
    error.clear();
    if (!existsNoFollow(file)) return std::nullopt;
    fs::path aside;
    if (!moveAsideAs(file, label, aside, error)) return std::nullopt;
    return aside;
}

fs::path PrefsStore::defaultDataDir() {
    // The XDG rules ignore a relative $XDG_DATA_HOME.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "kerbside";
    const char* home = std::getenv("HOME");
    if (home && *home && fs::path(home).is_absolute())
        return fs::path(home) / ".local" / "share" / "kerbside";
    return {};
}

std::string PrefsStore::folderProblem(const fs::path& dataDir) {
    std::error_code ec;
    fs::path full = fs::absolute(dataDir, ec);
    if (ec) full = dataDir;
    const std::size_t bytes = full.string().size();
    if (bytes <= kMaxFolderBytes) return "";
    return "the data folder's path is " + std::to_string(bytes) + " bytes long, more than the " +
           std::to_string(kMaxFolderBytes) + " its store can use: " + full.string();
}

PrefsStore::PrefsStore() {
    openInMemory();
}

PrefsStore::~PrefsStore() = default;

void PrefsStore::close() {
    conn_.reset();
    target_.clear();
    problem_.clear();
    changed_.clear();
    misread_.clear();
}

void PrefsStore::openInMemory() {
    close();
    conn_ = inMemory();
}

PrefsStatus PrefsStore::status() const {
    if (target_.empty()) return PrefsStatus::Memory;
    return conn_ && !conn_->file.empty() ? PrefsStatus::Saving : PrefsStatus::NotSaving;
}

const fs::path& PrefsStore::file() const {
    static const fs::path none;
    return conn_ ? conn_->file : none;
}

void PrefsStore::setMerge(std::string key, Merge merge) {
    merges_[std::move(key)] = merge;
}

bool PrefsStore::open(const fs::path& given) {
    close();
    // Absolute, so SQLite never reads a name like "file:x" as a URI, and the log names the file fully.
    std::error_code ec;
    target_ = fs::absolute(given, ec);
    if (ec) target_ = given;
    std::string reason = folderProblem(target_.parent_path());
    bool fresh = false;
    if (reason.empty()) {
        if (auto c = connect(reason, fresh)) {
            conn_ = std::move(c);
            return true;
        }
    }
    goOffline(reason, nullptr);
    return false;
}

std::unique_ptr<PrefsConnection> PrefsStore::connect(std::string& reason, bool& fresh) {
    fresh = false;
    std::error_code ec;
    if (target_.has_parent_path()) {
        fs::create_directories(target_.parent_path(), ec);
        if (ec) {
            reason = "could not create folder " + target_.parent_path().string() + ": " + ec.message();
            return nullptr;
        }
    }
    auto c = std::make_unique<PrefsConnection>();
    Attempt result = attempt(*c, target_, reason);
    if (result == Attempt::Ok) return c;
    c.reset();
    if (result == Attempt::Unavailable || !existsNoFollow(target_)) {
        reason = explained(target_, reason);
        return nullptr;
    }

    fs::path aside;
    std::string moveError;
    if (!moveAsideAs(target_, "corrupt", aside, moveError)) {
        reason += "; " + moveError;
        return nullptr;
    }
    Log::error("preferences file " + target_.string() + " is unusable (" + reason + "); moved it to " +
               aside.string() + " and started with empty preferences");
    c = std::make_unique<PrefsConnection>();
    result = attempt(*c, target_, reason);
    if (result != Attempt::Ok) {
        reason = "could not create a fresh store: " + reason;
        return nullptr;
    }
    fresh = true;
    return c;
}

void PrefsStore::goOffline(const std::string& why, PrefsConnection* from) {
    Log::error("preferences file " + target_.string() + ": " + why +
               "; keeping progress in memory, it will be saved when the file can be used again");
    problem_ = why;
    lastTry_ = std::chrono::steady_clock::now();
    auto memory = inMemory();
    if (!memory) {
        conn_.reset();
        return;
    }
    std::vector<Entry> rows;
    if (from) {
        int rc = SQLITE_OK;
        StatementUse use(from->all);
        rows = rowsOf(from->all, rc);
    } else {
        rows = readableRows(target_);
    }
    for (const Entry& e : rows) apply(*memory, e.key, &e.value);
    conn_ = std::move(memory);
}

void PrefsStore::noteChange(std::string_view key) {
    if (status() != PrefsStatus::NotSaving || !conn_ || changed_.contains(key)) return;
    changed_.emplace(std::string(key), fetch(*conn_, key));
}

void PrefsStore::tryAgain() {
    if (status() == PrefsStatus::NotSaving) retry();
}

bool PrefsStore::flush() {
    if (status() == PrefsStatus::NotSaving) {
        lastTry_ = {};
        retry();
    }
    return status() != PrefsStatus::NotSaving;
}

void PrefsStore::retry() {
    const auto now = std::chrono::steady_clock::now();
    if (lastTry_ != std::chrono::steady_clock::time_point{} && now - lastTry_ < retryInterval_) return;
    lastTry_ = now;
    std::string reason;
    bool fresh = false;
    auto file = connect(reason, fresh);
    if (!file) {
        problem_ = reason;
        return;
    }
    const std::size_t written = fresh ? all().size() : changed_.size();
    if (!writeBack(*file, fresh)) return;
    conn_ = std::move(file);
    // On a disk that just had room again, the write-ahead log must not take it back.
    sqlite3_wal_checkpoint_v2(conn_->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    changed_.clear();
    problem_.clear();
    misread_.clear();
    Log::info("preferences file " + target_.string() + " can be used again: saved " +
              std::to_string(written) + (written == 1 ? " changed key" : " changed keys"));
}

// Writes the session's changes into the file that opened again, in one transaction. A file made
// afresh (the old one was damaged) gets everything the session holds.
bool PrefsStore::writeBack(PrefsConnection& file, bool fresh) {
    std::map<std::string, std::optional<Value>, std::less<>> keys;
    if (fresh) {
        for (Entry& e : all()) keys.emplace(std::move(e.key), std::nullopt);
    } else {
        keys = changed_;
    }
    if (sqlite3_exec(file.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    std::vector<std::string> saved;
    for (const auto& [key, before] : keys) {
        Change c{before, fresh ? std::nullopt : fetch(file, key), fetch(*conn_, key)};
        const auto rule = merges_.find(key);
        const std::optional<Value> kept = rule != merges_.end() && rule->second ? rule->second(c) : c.now;
        if (apply(file, key, kept ? &*kept : nullptr) != SQLITE_DONE) {
            sqlite3_exec(file.db, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
        if (kept) saved.push_back("preferences: saved " + inQuotes(key) + " = " + shown(*kept));
    }
    if (sqlite3_exec(file.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(file.db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    // In the browser the file is in memory until it is copied to IndexedDB: start that now.
    web::persistFiles();
    if (logWrites_) {
        for (const std::string& line : saved) Log::info(line);
    }
    return true;
}

std::string PrefsStore::where() const {
    return persistent() ? file().string() : std::string("memory");
}

std::optional<PrefsStore::Value> PrefsStore::lookup(std::string_view key, PrefType type) const {
    if (!conn_) return std::nullopt;
    sqlite3_stmt* stmt = conn_->get;
    StatementUse use(stmt);
    bindText(stmt, 1, key);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) {
        Log::error("preferences (" + where() + "): could not read " + inQuotes(key) + ": " + conn_->error());
        return std::nullopt;
    }
    std::string found;
    std::optional<Value> v = decode(stmt, 0, 1, &found);
    if (v && typeOf(*v) == type) return v;
    if (v) found = std::string(aType(typeOf(*v))) + " (" + shown(*v) + ")";
    // Read every frame by some screens: once is enough, until the key is written again.
    if (misread_.emplace(key).second) {
        Log::error("preferences (" + where() + "): " + inQuotes(key) + " holds " + found + ", not " +
                   std::string(aType(type)) + "; reading it as absent");
    }
    return std::nullopt;
}

int PrefsStore::getInt(std::string_view key, int def) const {
    const auto v = lookup(key, PrefType::Int);
    return v ? std::get<int>(*v) : def;
}

float PrefsStore::getFloat(std::string_view key, float def) const {
    const auto v = lookup(key, PrefType::Float);
    return v ? std::get<float>(*v) : def;
}

std::string PrefsStore::getString(std::string_view key, std::string_view def) const {
    auto v = lookup(key, PrefType::Text);
    return v ? std::get<std::string>(std::move(*v)) : std::string(def);
}

bool PrefsStore::setInt(std::string_view key, int value) {
    return write(key, value);
}

bool PrefsStore::setFloat(std::string_view key, float value) {
    return write(key, value);
}

bool PrefsStore::setString(std::string_view key, std::string_view value) {
    return write(key, std::string(value));
}

bool PrefsStore::write(std::string_view key, const Value& value) {
    return change("write", key, &value);
}

bool PrefsStore::remove(std::string_view key) {
    return change("remove", key, nullptr);
}

bool PrefsStore::removeAll() {
    return change("remove all keys", std::nullopt, nullptr);
}

// A write, a removal of a key or of every key. When the file stops taking writes (it was made
// read-only, the disk is full) the store goes on in memory rather than lose the value. A store that
// cannot save keeps the change in memory first, so trying the file again writes it with the others.
bool PrefsStore::change(std::string_view what, std::optional<std::string_view> key, const Value* value) {
    const std::string subject = std::string(what) + (key ? " " + inQuotes(*key) : "");
    if (!conn_) {
        Log::error("preferences: no store to " + subject);
        return false;
    }
    auto forget = [&] {
        if (key) {
            misread_.erase(std::string(*key));
        } else {
            misread_.clear();
        }
    };
    if (persistent()) {
        const int rc = apply(*conn_, key, value);
        if (rc == SQLITE_DONE) {
            forget();
            web::persistFiles();  // committed: in the browser, copy it out of memory now
            if (logWrites_ && value && sqlite3_changes(conn_->db) > 0)
                Log::info("preferences: saved " + inQuotes(*key) + " = " + shown(*value));
            return true;
        }
        const std::string error = conn_->error();
        goOffline(
            busy(rc)
                ? "could not " + subject + ": another program holds the file's lock (" + error + ")"
                : "could not " + subject + ": " + explainedWrite(rc, sqlite3_system_errno(conn_->db), error),
            conn_.get());
        if (!conn_) return false;
    }
    if (key) {
        noteChange(*key);
    } else if (status() == PrefsStatus::NotSaving) {
        for (const Entry& e : all()) noteChange(e.key);
    }
    if (apply(*conn_, key, value) != SQLITE_DONE) {
        Log::error("preferences (memory): could not " + subject + ": " + conn_->error());
        return false;
    }
    forget();
    if (status() == PrefsStatus::NotSaving) retry();
    return true;
}

bool PrefsStore::hasKey(std::string_view key) const {
    if (!conn_) return false;
    StatementUse use(conn_->has);
    bindText(conn_->has, 1, key);
    const int rc = sqlite3_step(conn_->has);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        Log::error("preferences (" + where() + "): could not look up " + inQuotes(key) + ": " +
                   conn_->error());
    return rc == SQLITE_ROW;
}

void PrefsStore::save() {
    if (status() == PrefsStatus::NotSaving) retry();
    if (!persistent()) return;
    const int rc = sqlite3_wal_checkpoint_v2(conn_->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK && !busy(rc)) {
        Log::error("preferences (" + where() + "): could not checkpoint: " + conn_->error());
    }
    web::persistFiles();
}

std::vector<PrefsStore::Entry> PrefsStore::all() const {
    if (!conn_) return {};
    StatementUse use(conn_->all);
    int rc = SQLITE_OK;
    auto out = rowsOf(conn_->all, rc);
    if (rc != SQLITE_DONE) {
        Log::error("preferences (" + where() + "): could not list the keys: " + conn_->error());
    }
    return out;
}

}  // namespace kb
