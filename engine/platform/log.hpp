#pragma once

// The engine's log: one line per message to standard error, optionally to a file, and kept in
// memory so tests and automation can read what was reported. The file has a UTC timestamp on each
// line, is capped (the previous file is kept as <file>.1), and gets a last line with a backtrace
// when the game dies of a fatal signal. Debug lines go to the file; standard error shows them only
// when asked (--verbose).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kb {

enum class LogLevel { Debug, Info, Warn, Error };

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

    // A file grown past this is moved to <file>.1 (replacing the one there) and started afresh.
    static constexpr std::uintmax_t kDefaultFileCap = 1024 * 1024;

    static void debug(std::string_view text) { write(LogLevel::Debug, text); }
    static void info(std::string_view text) { write(LogLevel::Info, text); }
    static void warn(std::string_view text) { write(LogLevel::Warn, text); }
    static void error(std::string_view text) { write(LogLevel::Error, text); }
    static void write(LogLevel level, std::string_view text);

    // Appends every later line to the file (its folder is created if needed) and flushes each line.
    // A file already past the cap is moved to <file>.1 first. Replaces a file opened before. On
    // failure logs an error and returns false.
    static bool openFile(const std::filesystem::path& path);
    static void setFileCap(std::uintmax_t bytes);
    static void closeFile();
    // The file lines go to, empty when none is open.
    static std::filesystem::path filePath();

    // Whether lines also go to standard error (on by default); tests turn it off.
    static void setEcho(bool on);
    static bool echo();
    // Whether debug lines are echoed too (off by default).
    static void setVerbose(bool on);

    // From now on a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) writes a last line naming
    // it, and a backtrace, to the log file and standard error, then takes its default action.
    static void catchFatalSignals();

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
