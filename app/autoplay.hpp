#pragma once
// Autoplay: the game plays itself as a player would, from the splash through every level there is, in
// order. What a player does on each screen is one row of a table (scene name, then what to look at and
// press each frame), so a new screen or campaign is a new row. Buttons are pressed through the same
// touch path as a finger's; on a level the engine is started and the autopilot on the bus holds the
// keys. One line per level, a summary at the end.
#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/game_app.hpp"

namespace kb {
class Button;
}
namespace kb::game {
class MissionController;
}

namespace kb::app {

class Autoplay {
public:
    Autoplay(GameApp& app, std::ostream& out) : app_(app), out_(out) {}

    // Plays until every level is complete, a screen or level takes longer than the limit of game time,
    // no row knows the screen, or the game is told to stop (`stopped` true, or the game quits). `frame`
    // runs one frame of the game (paced for a window, or as fast as it goes). Returns the exit status:
    // 0 when every level was completed.
    int run(const std::function<void()>& frame, const std::function<bool()>& stopped);

    // A level played: as the player saw it, and what it took.
    struct Level {
        std::string campaign;
        int number = 0;          // as the level's label shows it, from 1
        double drivingTime = 0;  // game seconds from the engine start to the level-complete panel
        double gameTime = 0;     // game seconds from the level's start to the panel
        double wallTime = 0;     // seconds of the run
        long long cash = 0;      // the cash total the panel shows
    };
    const std::vector<Level>& levels() const { return levels_; }

private:
    struct Screen;
    struct Campaign;
    static const Screen screens[];
    static const Campaign campaigns[];

    // The rows' handlers: each looks at the screen between frames and presses what a player would.
    void waitOnSplash();
    void playMainMenu();
    void playLevelSelection();
    // A level of the campaign whose scene is on: the same for every campaign.
    void playLevel();

    bool press(const char* type, const char* operation, std::optional<int> arg = std::nullopt);
    template <class T>
    T* find(Ref<T>& cached);
    void finish(int status);
    void fail(const std::string& why);
    const Campaign* nextCampaign() const;

    GameApp& app_;
    std::ostream& out_;
    std::vector<Level> levels_;
    // Per campaign: how many levels it has (0 until seen), how many were completed in this run.
    std::vector<int> levelCount_, completed_;

    // The screen being played: its visit (the world's scene-load count) and when it began.
    std::uint64_t visit_ = ~std::uint64_t{0};
    double visitStart_ = 0;
    std::chrono::steady_clock::time_point visitWall_;
    // On a level: the engine's start (game time, or < 0) and whether its result is in.
    double engineStart_ = -1;
    bool levelDone_ = false;
    bool pressedOn_ = false;   // the button that leaves this screen was pressed
    bool modeOpened_ = false;  // on the level selection: the campaign's grid was asked for
    // Looked up once a visit: the world's lists are long and a frame is short.
    std::vector<Ref<Button>> buttons_;
    bool buttonsFound_ = false;
    Ref<game::MissionController> controller_;

    bool over_ = false;
    int status_ = 0;
    std::chrono::steady_clock::time_point runStart_;
};

}  // namespace kb::app
