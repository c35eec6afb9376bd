// Opening a damaged preferences file: the store must open (moving the file aside if it must), keep
// every write it acknowledges, and have it back after reopening.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "engine/platform/log.hpp"
#include "engine/store/prefs.hpp"
#include "scratch.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path& folder() {
    static const fs::path dir = [] {
        kb::Log::setEcho(false);
        return scratchFolder("store");
    }();
    return dir;
}

}  // namespace

// The input is the store's file, optionally followed by "\n--wal--\n" and its write-ahead log.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const fs::path dir = folder();
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const fs::path file = kb::PrefsStore::fileIn(dir);
    const std::size_t cut = in.find("\n--wal--\n");
    writeFile(file, in.substr(0, cut));
    if (cut != std::string_view::npos) writeFile(file.string() + "-wal", in.substr(cut + 9));

    bool kept = false;
    {
        kb::PrefsStore store;
        store.open(file);
        for (const kb::PrefsStore::Entry& e : store.all()) (void)store.hasKey(e.key);
        (void)store.getInt("Level");
        (void)store.getString("Name");
        // A write the store acknowledges must read back, now and after reopening.
        if (store.setInt("Level", 7) && store.getInt("Level") != 7) __builtin_trap();
        kept = store.persistent() && store.getInt("Level") == 7;
    }
    if (kept) {
        kb::PrefsStore again;
        again.open(file);
        if (again.persistent() && again.getInt("Level") != 7) __builtin_trap();
    }
    kb::Log::clear();
    return 0;
}
