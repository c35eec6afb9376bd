/*
 * Tells how much memory the machine has and opens web links. The memory figure comes from the
 * system unless an override is stored in one atomic. A link is checked first, then given to the
 * installed opener, or to the platform's own viewer when none is set, and recorded if that
 * succeeds. The opener, the record and the ids of launched viewers share one struct behind one
 * mutex.
 */
#include "engine/platform/device.hpp"

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <spawn.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <system_error>

#include "engine/platform/log.hpp"
#include "engine/platform/web.hpp"

#ifndef __EMSCRIPTEN__
extern char** environ;
#endif

namespace kb {

namespace {

// Cannot clash with a real override: the setter raises negative values to 0.
constexpr int kNoOverride = -1;
std::atomic<int> memoryOverrideMB{kNoOverride};

struct LinkState {
    std::mutex mutex;
    LinkOpener opener;  // empty: xdg-open
    std::vector<std::string> opened;
    std::vector<int> children;  // launched viewers (process ids) not reaped yet
};

LinkState& links() {
    static LinkState s;
    return s;
}

#ifdef __EMSCRIPTEN__
// In the browser a link opens in a new tab, and the memory is what the browser tells.
bool openInViewer(const std::string& url, std::vector<int>&) {
    return web::openInNewTab(url);
}

bool osMemoryMB(unsigned long long& mb) {
    const int m = web::deviceMemoryMB();
    mb = m > 0 ? static_cast<unsigned long long>(m) : 4096ull;  // a phone's usual, when it is not told
    return true;
}
#else
// Reaps viewers that have exited so they do not linger as zombies; never blocks.
void reapChildren(std::vector<int>& children) {
    // waitpid gives 0 while the viewer still runs, which keeps its entry. Its own id means it has
    // exited, and a negative result that there is no such child to wait for; both drop the entry.
    std::erase_if(children, [](pid_t pid) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        return r == pid || r < 0;
    });
}

bool openInViewer(const std::string& url, std::vector<int>& children) {
    reapChildren(children);
    // The viewer must not read our standard input (scripts may come from it) nor write to our
    // standard output (automation reads JSON lines from it).
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = "xdg-open";
    std::string arg = url;
    // No shell is involved, so characters such as & in the URL reach xdg-open unchanged as one
    // argument. argv needs writable strings, hence the local copies.
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself. Zero means the process was started, not that a
    // page was shown.
    if (rc != 0) {
        Log::error("could not start xdg-open to open link " + url + ": " +
                   std::error_code(rc, std::generic_category()).message());
        return false;
    }
    children.push_back(pid);
    return true;
}

bool osMemoryMB(unsigned long long& mb) {
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return false;
    // totalram counts blocks of mem_unit bytes; both are widened first so the product does not
    // overflow where long is 32 bits.
    const unsigned long long bytes =
        static_cast<unsigned long long>(info.totalram) * static_cast<unsigned long long>(info.mem_unit);
    mb = bytes / (1024ull * 1024ull);
    return true;
}
#endif

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (lower(text[i]) != prefix[i]) return false;
    }
    return true;
}

bool isSchemeChar(char c, bool first) {
    const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first) return alpha;
    return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The scheme as written ("" if the URL has none), for the refusal message.
std::string schemeOf(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return "";
    for (std::size_t i = 0; i < colon; ++i) {
        if (!isSchemeChar(url[i], i == 0)) return "";
    }
    return std::string(url.substr(0, colon));
}

bool isSpaceOrControl(char c) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and count as
    // control characters.
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
}

}  // namespace

int systemMemoryMB() {
    // Read once, so a clear on another thread cannot turn the result into the marker value.
    const int forced = memoryOverrideMB.load();
    if (forced != kNoOverride) return forced;
    unsigned long long mb = 0;
    if (!osMemoryMB(mb)) {
        Log::warn("could not read the machine's memory size; assuming 0 MB");
        return 0;
    }
    return static_cast<int>(std::min<unsigned long long>(mb, static_cast<unsigned long long>(INT32_MAX)));
}

void setSystemMemoryOverrideMB(int mb) {
    memoryOverrideMB.store(std::max(0, mb));
}

void clearSystemMemoryOverride() {
    memoryOverrideMB.store(kNoOverride);
}

std::optional<int> systemMemoryOverride() {
    const int mb = memoryOverrideMB.load();
    return mb == kNoOverride ? std::nullopt : std::optional<int>(mb);
}

bool openLink(std::string_view url) {
    const bool web = startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://");
    if (!web) {
        Log::error("refused to open link with scheme \"" + Log::printable(schemeOf(url)) + "\": \"" +
                   Log::printable(url) + "\"");
        return false;
    }
    const std::size_t afterScheme = url.find("://") + 3;
    if (afterScheme == url.size()) {
        Log::error("refused to open link without a host: \"" + Log::printable(url) + "\"");
        return false;
    }
    if (std::any_of(url.begin(), url.end(), isSpaceOrControl)) {
        Log::error("refused to open link holding spaces or control characters: \"" + Log::printable(url) +
                   "\"");
        return false;
    }

    LinkState& s = links();
    std::unique_lock lock(s.mutex);
    const std::string text(url);
    bool ok = false;
    if (s.opener) {
        // A copy, because setLinkOpener may replace the stored one while this call runs unlocked.
        LinkOpener opener = s.opener;
        lock.unlock();  // the opener may log or open another link
        ok = opener(text);
        // The lock is needed again for the record below. The built-in viewer keeps it throughout,
        // as it changes `children`.
        lock.lock();
    } else {
        ok = openInViewer(text, s.children);
    }
    if (ok) {
        s.opened.push_back(text);
        lock.unlock();
        Log::info("opened link " + text);
    }
    return ok;
}

void setLinkOpener(LinkOpener opener) {
    LinkState& s = links();
    std::lock_guard lock(s.mutex);
    s.opener = std::move(opener);
}

LinkOpener linkOpener() {
    LinkState& s = links();
    std::lock_guard lock(s.mutex);
    return s.opener;
}

std::vector<std::string> openedLinks() {
    LinkState& s = links();
    std::lock_guard lock(s.mutex);
    // Returned by value, so the caller's list is unaffected by later links.
    return s.opened;
}

void clearOpenedLinks() {
    LinkState& s = links();
    std::lock_guard lock(s.mutex);
    s.opened.clear();
}

}  // namespace kb
