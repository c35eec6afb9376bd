#include "app/autoplay.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>

#include "app/reach.hpp"
#include "engine/platform/numbers.hpp"
#include "engine/ui/widgets.hpp"
#include "game/missions/autopilot.hpp"
#include "game/missions/mission.hpp"
#include "game/state/level_selection.hpp"
#include "packages/vehicle/vehicle_controller.hpp"

namespace kb::app {

// A screen of the game: its scene, and what a player does there.
struct Autoplay::Screen {
    const char* scene;
    void (Autoplay::*play)();
};

// A campaign: its name in the report, the main menu's button that leads to the level selection, and
// there the mode button that opens its grid and the operation of its level buttons (with the level);
// its levels' scene, the type of their controller (whose buttons skip and lead on) and the selected
// level number.
struct Autoplay::Campaign {
    const char* name;
    const char* startType;
    const char* startOperation;
    const char* selectionType;
    const char* modeOperation;
    const char* levelOperation;
    const char* scene;
    const char* controllerType;
    const int* levelNumber;
};

// What a player does on each screen. A screen without a row stops the run, so a new screen (the
// consent form) is played once its row is here.
const Autoplay::Screen Autoplay::screens[] = {
    {"Start", &Autoplay::waitOnSplash},
    {"MainMenu", &Autoplay::playMainMenu},
    {"Level_selection", &Autoplay::playLevelSelection},
    {"GamePlay", &Autoplay::playLevel},
    {"Snow", &Autoplay::playLevel},
};

// In the order a new player plays them.
const Autoplay::Campaign Autoplay::campaigns[] = {
    {"city", "Main_Menu", "PLAY", "Level_Selection", "Carriermode", "SelectLevel", "GamePlay", "Gameplay003",
     &game::Level_Selection::LevelNO},
    {"snow", "Main_Menu", "PLAY", "Level_Selection", "Snowmode", "SelectLevelSnow", "Snow", "GameplaySnow004",
     &game::Level_Selection::LevelNOSnow},
};

namespace {

std::string seconds(double s, int decimals = 1) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f s", decimals, s);
    return buf;
}

// A number as a label shows it; `fallback` when the label shows none.
long long shownNumber(const Ref<Label>& label, long long fallback) {
    const Label* l = label.get();
    if (!l) return fallback;
    const std::string& t = l->text();
    long long v = 0;
    auto r = kb::fromChars(t.data(), t.data() + t.size(), v);
    return r.ec == std::errc() && r.ptr == t.data() + t.size() ? v : fallback;
}

double wallSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int Autoplay::run(const std::function<void()>& frame, const std::function<bool()>& stopped) {
    constexpr std::size_t count = std::size(campaigns);
    levelCount_.assign(count, 0);
    completed_.assign(count, 0);
    runStart_ = std::chrono::steady_clock::now();
    while (!over_) {
        World& w = app_.world();
        if (stopped() || w.quitRequested()) {
            fail("stopped before the end");
            break;
        }
        if (w.sceneLoads() != visit_) {
            visit_ = w.sceneLoads();
            visitStart_ = w.clock().now();
            visitWall_ = std::chrono::steady_clock::now();
            engineStart_ = -1;
            levelDone_ = false;
            pressedOn_ = false;
            modeOpened_ = false;
            buttonsFound_ = false;
            buttons_.clear();
            controller_ = nullptr;
        }
        const std::string scene = w.activeSceneName();
        const Screen* row = nullptr;
        for (const Screen& s : screens)
            if (scene == s.scene) row = &s;
        if (!row) {
            fail("autoplay does not know how to play the screen \"" + scene + "\"");
            break;
        }
        (this->*row->play)();
        if (over_) break;
        // A level reports its own overrun with what the bus was doing; any other screen says where.
        if (w.clock().now() - visitStart_ > app_.options().autoplayLimit) {
            fail("stuck on the screen \"" + scene + "\" for " + seconds(app_.options().autoplayLimit) +
                 " of game time");
            break;
        }
        frame();
    }
    return status_;
}

// The splash moves on to the main menu by itself.
void Autoplay::waitOnSplash() {}

// Starts the first campaign not yet played through; once every one is, the run is over.
void Autoplay::playMainMenu() {
    const Campaign* c = nextCampaign();
    if (!c) {
        finish(0);
        return;
    }
    if (pressedOn_) return;
    // The first start opens on the profile's welcome step: pass it and go back to the menu with the
    // profile's back button (the one shown button that hides a page), as a player who sets up the
    // profile later would.
    if (press("Profile_System", "Second")) {
        press("Activator", "Hide");
        return;
    }
    pressedOn_ = press(c->startType, c->startOperation);
}

// Opens the campaign's grid, then presses the button of its next level once a finger can reach it (the
// loading panel covers the grid until it is up).
void Autoplay::playLevelSelection() {
    const Campaign* c = nextCampaign();
    if (!c) {
        finish(0);
        return;
    }
    if (pressedOn_) return;
    const int next = completed_[static_cast<std::size_t>(c - campaigns)];
    if (modeOpened_) {
        pressedOn_ = press(c->selectionType, c->levelOperation, next);
        return;
    }
    modeOpened_ = press(c->selectionType, c->modeOperation);
}

const Autoplay::Campaign* Autoplay::nextCampaign() const {
    for (std::size_t i = 0; i < std::size(campaigns); ++i)
        if (levelCount_[i] == 0 || completed_[i] < levelCount_[i]) return &campaigns[i];
    return nullptr;
}

// A level: skip the intro, start the engine and let the autopilot drive; the stops take the bus and
// give it back by themselves. On the level-complete panel, note the result and press Next.
void Autoplay::playLevel() {
    World& w = app_.world();
    const std::string scene = w.activeSceneName();
    std::size_t campaign = 0;
    while (campaign < std::size(campaigns) && scene != campaigns[campaign].scene) ++campaign;
    if (campaign == std::size(campaigns)) {
        fail("no campaign plays its levels in the scene \"" + scene + "\"");
        return;
    }
    const Campaign& c = campaigns[campaign];
    game::MissionController* controller = find(controller_);
    if (!controller || !controller->started()) return;  // the level is still being set up
    const game::MissionView g = controller->missionView();
    levelCount_[campaign] = static_cast<int>(g.levels);
    const int number = static_cast<int>(shownNumber(g.LevelNo, *c.levelNumber + 1));
    const std::string name = std::string(c.name) + " level " + std::to_string(number);

    if (levelDone_) {
        if (!pressedOn_) pressedOn_ = press(c.controllerType, "Next");
        return;
    }
    // Levels come in order: a run that goes back has lost its way.
    if (number != completed_[campaign] + 1) {
        fail(name + ": expected level " + std::to_string(completed_[campaign] + 1) + " to come next");
        return;
    }
    const double now = w.clock().now();
    if (g.Level_passed && g.Level_passed->activeInHierarchy()) {
        Level l;
        l.campaign = c.name;
        l.number = number;
        l.drivingTime = engineStart_ < 0 ? 0 : now - engineStart_;
        l.gameTime = now - visitStart_;
        l.wallTime = wallSince(visitWall_);
        l.cash = shownNumber(g.completeTextcash, -1);
        levels_.push_back(l);
        ++completed_[campaign];
        out_ << name << ": completed, driving " << seconds(l.drivingTime) << ", cash " << l.cash << " (game "
             << seconds(l.gameTime) << ", wall " << seconds(l.wallTime, 2) << ")" << std::endl;
        levelDone_ = true;  // Next is pressed from the next frame on, once the panel is up
        return;
    }
    if (now - visitStart_ > app_.options().autoplayLimit) {
        std::string doing = "the engine was never started";
        if (engineStart_ >= 0) {
            Object* bus = g.Player.get();
            const auto* pilot = bus ? bus->getComponent<game::Autopilot>() : nullptr;
            const auto* vehicle = bus ? bus->getComponent<VehicleController>() : nullptr;
            char where[160] = "";
            if (pilot && vehicle)
                std::snprintf(
                    where, sizeof where, "; the bus is at (%.1f, %.1f), %.0f km/h, on leg %d, segment %zu",
                    bus->position().x, bus->position().z, vehicle->speedKmh(), pilot->leg(), pilot->along());
            doing = "driving for " + seconds(now - engineStart_) + where;
        }
        fail(name + ": not completed within " + seconds(app_.options().autoplayLimit) + " of game time (" +
             doing + ")");
        return;
    }
    if (engineStart_ >= 0) return;  // the autopilot has the bus
    if (press(c.controllerType, "Skip")) return;
    if (press("VehicleController", "StartEngine")) {
        engineStart_ = now;
        if (Object* bus = g.Player.get(); bus && !bus->getComponent<game::Autopilot>())
            w.addComponent<game::Autopilot>(bus);
    }
}

// The screen's one script of type T, once it is there.
template <class T>
T* Autoplay::find(Ref<T>& cached) {
    if (!cached) {
        const auto live = app_.world().componentsOf<T>();
        if (!live.empty()) cached = live.front();
    }
    return cached.get();
}

// Taps the first button a player can reach that calls `operation` of `type` (with `arg`, when given);
// whether one fired.
bool Autoplay::press(const char* type, const char* operation, std::optional<int> arg) {
    World& w = app_.world();
    if (!buttonsFound_) {
        for (Button* b : w.componentsOf<Button>()) buttons_.emplace_back(b);
        buttonsFound_ = true;
    }
    for (const Ref<Button>& ref : buttons_) {
        Button* b = ref.get();
        Object* o = b ? b->object() : nullptr;
        if (!o || !o->activeInHierarchy() || !b->interactable()) continue;
        const auto& calls = b->onClick();
        if (std::none_of(calls.begin(), calls.end(), [&](const OperationBinding& c) {
                return c.type() == type && c.operation() == operation && (!arg || c.arg() == *arg);
            }))
            continue;
        if (coveringObject(w, *o) || !overlayOver(w, *o).empty()) continue;  // an ad has the screen: wait
        if (b->press()) return true;
    }
    return false;
}

void Autoplay::fail(const std::string& why) {
    out_ << why << std::endl;
    finish(1);
}

// A campaign whose levels were never reached counts its completed levels without a total.
void Autoplay::finish(int status) {
    int done = 0, known = 0;
    bool allKnown = true;
    std::string each;
    for (std::size_t i = 0; i < std::size(campaigns); ++i) {
        done += completed_[i];
        known += levelCount_[i];
        allKnown = allKnown && levelCount_[i] > 0;
        each +=
            std::string(each.empty() ? "" : ", ") + campaigns[i].name + " " + std::to_string(completed_[i]);
        if (levelCount_[i] > 0) each += " of " + std::to_string(levelCount_[i]);
    }
    out_ << "autoplay: " << (status == 0 ? "done" : "FAILED") << ", " << done;
    if (allKnown) out_ << " of " << known;
    out_ << " levels completed (" << each << ") in " << seconds(app_.world().clock().now())
         << " of game time, " << seconds(wallSince(runStart_), 2) << " wall" << std::endl;
    status_ = status;
    over_ = true;
}

}  // namespace kb::app
