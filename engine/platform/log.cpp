#include "engine/platform/log.hpp"

#include <cstdio>
#include <deque>
#include <mutex>
#include <system_error>

namespace kb {

namespace {

struct LogState {
    std::mutex mutex;
    std::deque<LogLine> kept;
    std::size_t total = 0;  // lines ever written; kept.back() is line number total - 1
    std::FILE* file = nullptr;
    std::filesystem::path filePath;
    bool echo = true;
};

LogState& state() {
    // Never destroyed, so threads that log during shutdown still find it.
    static LogState* s = new LogState;
    return *s;
}

std::string formatLine(LogLevel level, std::string_view text) {
    std::string out;
    out.reserve(text.size() + 10);
    out += '[';
    out += toString(level);
    out += "] ";
    out += text;
    out += '\n';
    return out;
}

}  // namespace

std::string_view toString(LogLevel level) {
    switch (level) {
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
    std::lock_guard lock(s.mutex);
    if (s.echo) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
    if (s.file) {
        std::fwrite(line.data(), 1, line.size(), s.file);
        std::fflush(s.file);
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
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) {
        std::error_code err(errno, std::generic_category());
        error("could not open log file " + path.string() + ": " + err.message());
        return false;
    }
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = f;
    s.filePath = path;
    return true;
}

void Log::closeFile() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.filePath.clear();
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

void Log::clear() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.kept.clear();
}

}  // namespace kb
