/*
 * Sends each log line to standard error, an optional size-capped file and a bounded list in
 * memory, all under one mutex so the three agree on order. The file is flushed line by line and
 * moved aside when the next line would pass the cap. A fatal signal takes a separate path: the
 * handler cannot lock, so it reads only an atomic copy of the file descriptor and formats into
 * stack buffers. Readers follow the log through a running total, which outlives both trimming and
 * clearing of the kept lines.
 */
#include "engine/platform/log.hpp"

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#endif
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <mutex>
#include <system_error>

namespace kb {

namespace {

// The mutex guards every other field. file is owned here and closed through setFile or by the
// rotation in write; fileBytes counts what the current file holds, so write need not ask the file
// system each time.
struct LogState {
    std::mutex mutex;
    std::deque<LogLine> kept;
    std::size_t total = 0;  // lines ever written; kept.back() is line number total - 1
    std::FILE* file = nullptr;
    std::filesystem::path filePath;
    std::uintmax_t fileBytes = 0;
    std::uintmax_t fileCap = Log::kDefaultFileCap;
    bool echo = true;
    bool verbose = false;
};

// The log file's descriptor, for the fatal-signal handler (which may take no lock).
std::atomic<int> g_fatalFd{-1};

LogState& state() {
    // Never destroyed, so threads that log during shutdown still find it.
    static LogState* s = new LogState;
    return *s;
}

std::string formatLine(LogLevel level, std::string_view text) {
    std::string out;
    // The extra 10 covers the brackets, a level name of up to five letters, the space and the
    // newline, so the string grows only once.
    out.reserve(text.size() + 10);
    out += '[';
    out += toString(level);
    out += "] ";
    out += text;
    out += '\n';
    return out;
}

// The file's form of a line: UTC time to the millisecond, then the line, on one line whatever the
// text holds.
std::string fileLine(LogLevel level, std::string_view text) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[96];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    std::string one;
    one.reserve(text.size());
    for (char c : text) {
        // A newline becomes the two characters \n and a carriage return is dropped, so one call to
        // write stays one line in the file.
        if (c == '\n') {
            one += "\\n";
        } else if (c != '\r') {
            one += c;
        }
    }
    return stamp + formatLine(level, one);
}

// A missing or unreadable file counts as 0 bytes, so openFile does not see it as full.
std::uintmax_t sizeOf(const std::filesystem::path& p) {
    std::error_code ec;
    const auto n = std::filesystem::file_size(p, ec);
    return ec ? 0 : n;
}

// Moves a full log to <file>.1, so one previous file is kept, and opens a fresh one.
std::FILE* rotate(const std::filesystem::path& path) {
    std::filesystem::path previous = path;
    previous += ".1";
    std::error_code ec;
    std::filesystem::rename(path, previous, ec);
    return std::fopen(path.c_str(), "a");
}

// Takes ownership of f, which may be null, and closes the file held before. Call it with the mutex
// held. The descriptor is published in the same step so the signal handler follows the file in
// use, and -1 tells it that there is none.
void setFile(LogState& s, std::FILE* f) {
    if (s.file) std::fclose(s.file);
    s.file = f;
    g_fatalFd = f ? fileno(f) : -1;
}

// --- the fatal-signal line: async-signal-safe, so only write(2) and fixed buffers.

void putText(char*& at, const char* end, const char* text) {
    while (*text && at < end) *at++ = *text++;
}

// Digits come out lowest first, are padded with zeros up to width, and are then copied in reverse:
// 7 with width 2 gives 07. The do loop makes 0 print one digit. v must not be negative.
void putNumber(char*& at, const char* end, long long v, int width) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0 && n < 24);
    while (n < width && n < 24) digits[n++] = '0';
    while (n > 0 && at < end) *at++ = digits[--n];
}

#if __has_include(<execinfo.h>)
int captureFrames(void** frames, int size) {
    return backtrace(frames, size);
}
void writeFrames(void* const* frames, int count, int fd) {
    backtrace_symbols_fd(frames, count, fd);
}
#else
// The web build's C library has no backtraces (and the page no fatal signals): the line alone.
int captureFrames(void**, int) {
    return 0;
}
void writeFrames(void* const*, int, int) {}
#endif

const char* signalName(int sig) {
    switch (sig) {
        case SIGSEGV:
            return "SIGSEGV, a bad memory access";
        case SIGBUS:
            return "SIGBUS, a bad memory access";
        case SIGFPE:
            return "SIGFPE, an arithmetic fault";
        case SIGILL:
            return "SIGILL, an illegal instruction";
        case SIGABRT:
            return "SIGABRT, an abort";
    }
    return "a fatal signal";
}

// write may accept only part of the data, so this goes on from where it stopped. It gives up on an
// error or a zero return, since the handler has nowhere to report it.
void writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0) return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Builds the line in a fixed buffer, writes it and the backtrace to the log file and standard
// error, then lets the signal take its default action. Locks, the heap and stdio are avoided
// because the interrupted thread may be in the middle of using them.
void onFatalSignal(int sig) {
    char line[256];
    char* at = line;
    const char* end = line + sizeof line - 1;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // Days to a civil date (Howard Hinnant's algorithm): gmtime_r is not safe here.
    const long long secs = ts.tv_sec, days = secs / 86400, rest = secs % 86400;
    // The count treats March as the first month, so a leap day falls at the end of a year, and
    // January and February add one to y. For day 0: z is 719468, era 4, doe 135080, yoe 369, doy
    // 306 and mp 10, giving d 1, m 1 and y 369 + 1600 + 1 = 1970.
    const long long z = days + 719468, era = z / 146097, doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1, m = mp < 10 ? mp + 3 : mp - 9,
                    y = yoe + era * 400 + (m <= 2);
    putNumber(at, end, y, 4);
    putText(at, end, "-");
    putNumber(at, end, m, 2);
    putText(at, end, "-");
    putNumber(at, end, d, 2);
    putText(at, end, "T");
    putNumber(at, end, rest / 3600, 2);
    putText(at, end, ":");
    putNumber(at, end, rest / 60 % 60, 2);
    putText(at, end, ":");
    putNumber(at, end, rest % 60, 2);
    putText(at, end, ".");
    putNumber(at, end, ts.tv_nsec / 1000000, 3);
    putText(at, end, "Z [fatal] the game stopped on signal ");
    putNumber(at, end, sig, 1);
    putText(at, end, " (");
    putText(at, end, signalName(sig));
    putText(at, end, "); backtrace:\n");
    void* frames[64];
    // Captured once, so both outputs show the same frames.
    const int count = captureFrames(frames, 64);
    for (int fd : {g_fatalFd.load(), 2}) {
        if (fd < 0) continue;
        writeAll(fd, line, static_cast<std::size_t>(at - line));
        writeFrames(frames, count, fd);
    }
    // The default action (a core dump where the system keeps them) once this handler returns.
    signal(sig, SIG_DFL);
    // The signal is blocked while its own handler runs, so this one stays pending until the return
    // and then meets the default action set above.
    raise(sig);
}

}  // namespace

std::string_view toString(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warn:
            return "warn";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void Log::write(LogLevel level, std::string_view text) {
    const std::string line = formatLine(level, text);
    LogState& s = state();
    // Held to the end, so lines from several threads reach the outputs and the kept list in the
    // same order.
    std::lock_guard lock(s.mutex);
    if (s.echo && (level != LogLevel::Debug || s.verbose)) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
    if (s.file) {
        const std::string stamped = fileLine(level, text);
        // Rotates before the line that would pass the cap: with a cap of 100 and 90 bytes written,
        // a 20-byte line starts a new file, while a 10-byte one still fits. The test for 0 lets a
        // line longer than the cap go into an empty file instead of rotating that one too.
        if (s.fileBytes > 0 && s.fileBytes + stamped.size() > s.fileCap) {
            std::fclose(s.file);
            // Already closed above, so it is cleared to keep setFile from closing it a second
            // time.
            s.file = nullptr;
            setFile(s, rotate(s.filePath));
            s.fileBytes = 0;
        }
        if (s.file) {
            std::fwrite(stamped.data(), 1, stamped.size(), s.file);
            std::fflush(s.file);
            s.fileBytes += stamped.size();
        }
    }
    s.kept.push_back(LogLine{level, std::string(text)});
    if (s.kept.size() > kMaxKeptLines) s.kept.pop_front();
    ++s.total;
}

std::string Log::printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // char may be signed; as unsigned, bytes from 0x80 up pass the control test unchanged, so
        // UTF-8 text survives, and the shifts below index kHex correctly. A newline becomes \x0a.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '"' || c == '\\') {
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 0xf];
        } else {
            out += c;
        }
    }
    return out;
}

bool Log::openFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    LogState& s = state();
    std::uintmax_t cap = 0;
    {
        // The lock covers just this read, because the failure path below calls error, which takes
        // the same non-recursive mutex and would deadlock.
        std::lock_guard lock(s.mutex);
        cap = s.fileCap;
    }
    std::uintmax_t size = sizeOf(path);
    std::FILE* f = size >= cap ? rotate(path) : std::fopen(path.c_str(), "a");
    if (!f) {
        // errno is saved first, since building and writing the message can change it.
        std::error_code err(errno, std::generic_category());
        error("could not open log file " + path.string() + ": " + err.message());
        return false;
    }
    // The full file was moved aside, so counting starts again from 0.
    if (size >= cap) size = 0;
    std::lock_guard lock(s.mutex);
    setFile(s, f);
    s.filePath = path;
    s.fileBytes = size;
    return true;
}

// Does not rotate by itself; the new cap is compared at the next write or openFile.
void Log::setFileCap(std::uintmax_t bytes) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.fileCap = bytes;
}

void Log::closeFile() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    setFile(s, nullptr);
    s.filePath.clear();
    s.fileBytes = 0;
}

std::filesystem::path Log::filePath() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return s.filePath;
}

void Log::setEcho(bool on) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.echo = on;
}

bool Log::echo() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return s.echo;
}

void Log::setVerbose(bool on) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.verbose = on;
}

void Log::catchFatalSignals() {
    // The first backtrace loads the unwinder, which may allocate: not inside the handler.
    void* frames[4];
    captureFrames(frames, 4);
#ifndef __EMSCRIPTEN__  // the page's C library has no second stack (nor a stack to overflow into)
    // A stack of its own, so a stack overflow still gets its line.
    static char altStack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof altStack;
    sigaltstack(&ss, nullptr);
#endif
    struct sigaction sa {};
    sa.sa_handler = onFatalSignal;
    sigemptyset(&sa.sa_mask);
    // Without SA_ONSTACK the handler would run on the stack that has just overflowed.
    sa.sa_flags = SA_ONSTACK;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &sa, nullptr);
}

std::vector<LogLine> Log::lines() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return {s.kept.begin(), s.kept.end()};
}

std::size_t Log::total() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return s.total;
}

std::vector<LogLine> Log::takeSince(std::size_t& cursor) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    const std::size_t firstKept = s.total - s.kept.size();
    std::vector<LogLine> out;
    if (cursor < s.total) {
        const std::size_t from = cursor < firstKept ? 0 : cursor - firstKept;
        out.assign(s.kept.begin() + static_cast<std::ptrdiff_t>(from), s.kept.end());
    }
    cursor = s.total;
    return out;
}

// total stays as it is, so cursors held by callers of takeSince remain valid and simply find
// nothing older.
void Log::clear() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.kept.clear();
}

}  // namespace kb
