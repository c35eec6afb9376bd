// Automation scripts: a fresh headless game on the game's own data runs the input as a script.
// A bad line must stop the run with a message; nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/automation.hpp"
#include "app/game_app.hpp"
#include "engine/platform/clock.hpp"
#include "engine/platform/log.hpp"
#include "scratch.hpp"

namespace fs = std::filesystem;

namespace {

// Long runs of frames are allowed to scripts but only slow the search down: lines asking for more
// than a few seconds of frames become comments.
std::string shortened(const std::string& script) {
    std::istringstream in(script);
    std::string line, out;
    while (std::getline(in, line)) {
        std::vector<std::string> t;
        std::string why;
        if (kb::app::Automation::tokenize(line, t, why) && t.size() == 2 &&
            (t[0] == "frames" || t[0] == "seconds")) {
            char* end = nullptr;
            const double n = std::strtod(t[1].c_str(), &end);
            if (!(n <= (t[0] == "frames" ? 300 : 5))) line = "# " + line;
        }
        out += line + "\n";
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path dir = scratchFolder("script");
    kb::Log::setEcho(false);
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const std::string script = shortened(std::string(reinterpret_cast<const char*>(data), size));
    {
        kb::app::Options o;
        o.headless = true;
        o.dataDir = dir.string();
        o.assetsDir = KERBSIDE_SOURCE_DIR "/assets";
        o.clock = "2026-12-29T10:00:00";
        kb::app::GameApp app(o);
        if (app.start()) {
            std::istringstream in(script);
            std::ostringstream out, err;
            kb::app::Automation automation(app, out, err);
            (void)automation.run(in, "fuzz.txt");
        }
    }
    kb::Log::closeFile();
    kb::Log::clear();
    kb::LocalClock::reset();
    return 0;
}
