#pragma once

// The engine's log: one line per message to standard error, optionally to a file, and kept in
// memory so tests and automation can read what was reported.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kb {

enum class LogLevel { Info, Warn, Error };

std::string_view toString(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;

    bool operator==(const LogLine&) const = default;
};

// Safe to call from any thread; the lines keep the order in which they were written.
class Log {
public:
    // Memory keeps only the most recent lines; total() keeps counting past that.
    static constexpr std::size_t kMaxKeptLines = 10000;

    static void info(std::string_view text) { write(LogLevel::Info, text); }
    static void warn(std::string_view text) { write(LogLevel::Warn, text); }
    static void error(std::string_view text) { write(LogLevel::Error, text); }
    static void write(LogLevel level, std::string_view text);

    // Appends every later line to the file (its folder is created if needed) and flushes each line.
    // Replaces a file opened before. On failure logs an error and returns false.
    static bool openFile(const std::filesystem::path& path);
    static void closeFile();
    // The file lines go to, empty when none is open.
    static std::filesystem::path filePath();

    // Whether lines also go to standard error (on by default); tests turn it off.
    static void setEcho(bool on);
    static bool echo();

    // The kept lines, oldest first (a copy, so another thread may keep logging).
    static std::vector<LogLine> lines();
    // Number of lines written since the program started; clear() does not reset it.
    static std::size_t total();
    // The lines written since `cursor` (a value of total()), and moves the cursor to total().
    // Lines that were already dropped from memory are skipped.
    static std::vector<LogLine> takeSince(std::size_t& cursor);
    // Forgets the kept lines.
    static void clear();
    // Text from outside (keys, links) made safe for one log line: control characters, quotes and
    // backslashes become \xNN.
    static std::string printable(std::string_view text);
};

}  // namespace kb
