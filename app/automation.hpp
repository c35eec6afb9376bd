#pragma once
// Automation: drives a running game from a script of commands, one per line, run between frames.
// docs/automation.md is the reference.
#include <iosfwd>
#include <string>
#include <vector>

#include "app/game_app.hpp"

namespace kb::app {

// Bounds of what one line may ask for: past them a script would hang the run or wrap around, so
// they are errors (docs/automation.md).
inline constexpr long kMaxScriptFrames = 1000000;            // frames N, and seconds S in frames
inline constexpr double kMaxClockStep = 10 * 365 * 86400.0;  // clock +SECONDS: ten years at once
inline constexpr std::size_t kMaxScriptLine = 4096;          // characters in one line

class Automation {
public:
    Automation(GameApp& app, std::ostream& out, std::ostream& err) : app_(app), out_(out), err_(err) {}
    // Runs every command; returns the process exit status (0, or 2 on a bad command, a line too long
    // or a script that cannot be read).
    int run(std::istream& in, const std::string& scriptName);
    bool quitRequested() const { return quit_; }

    // Splits a line into tokens; a token with spaces is written in double quotes.
    static bool tokenize(const std::string& line, std::vector<std::string>& out, std::string& error);

private:
    bool execute(const std::vector<std::string>& t, std::string& error);
    GameApp& app_;
    std::ostream& out_;
    std::ostream& err_;
    std::size_t logCursor_ = 0;
    bool quit_ = false;
};

}  // namespace kb::app
