#include "game/state/level_selection.hpp"

#include <algorithm>
#include <string>

#include "engine/core/world.hpp"
#include "engine/platform/catalog.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/widgets.hpp"
#include "game/ads/ads_manager.hpp"
#include "game/state/keys.hpp"

namespace kb::game {

namespace {

// A level button's children, by index.
constexpr std::size_t kCompletedMark = 0;
constexpr std::size_t kLockIcon = 1;
constexpr std::size_t kCurrentMark = 2;

// Shows or hides child `index` of grid element `i`; a button without it is a scene fault, reported.
void setMark(const std::vector<ObjectRef>& grid, const char* field, std::size_t i, std::size_t index,
             bool on) {
    Object* button = grid[i].get();
    Object* mark = button ? button->child(index) : nullptr;
    if (!mark) {
        Log::error(std::string("Level_Selection.") + field + "[" + std::to_string(i) + "] has no child " +
                   std::to_string(index) + "; its mark is left as it is");
        return;
    }
    mark->setActive(on);
}

void makeInteractable(const std::vector<ObjectRef>& grid, const char* field, std::size_t i) {
    Object* o = grid[i].get();
    if (Button* b = o ? o->getComponent<Button>() : nullptr) {
        b->setInteractable(true);
        return;
    }
    Log::error(std::string("Level_Selection.") + field + "[" + std::to_string(i) +
               "] has no button; the level stays as the scene gives it");
}

// Levels 1 to `upTo` become playable, every level below `upTo` shows its completed mark and `upTo`
// its current-level mark. With every level passed, `upTo` is one past the grid: the last button then
// shows its completed mark, and nothing is indexed past it.
void unlockGrid(const std::vector<ObjectRef>& grid, const char* field, int upTo) {
    const long long last = std::min<long long>(upTo, static_cast<long long>(grid.size()));
    for (long long k = 1; k <= last; ++k) {
        const auto i = static_cast<std::size_t>(k);
        setMark(grid, field, i - 1, kCompletedMark, true);
        setMark(grid, field, i - 1, kCurrentMark, false);
        if (i == grid.size()) break;
        makeInteractable(grid, field, i);
        setMark(grid, field, i, kLockIcon, false);
        setMark(grid, field, i, kCurrentMark, true);
    }
}

void setText(const Ref<Label>& label, const std::string& text) {
    if (Label* l = label.get())
        l->setText(text);
    else
        Log::error("Level_Selection: a cash label is not set; the balance is not shown there");
}

}  // namespace

void Level_Selection::describe(Describer<Level_Selection>& d) {
    d.field("ModePanel", &Level_Selection::ModePanel);
    d.field("LevelPanel", &Level_Selection::LevelPanel);
    d.field("LevelPanel2", &Level_Selection::LevelPanel2);
    d.field("loding", &Level_Selection::loding);
    d.staticField("LevelNO", &Level_Selection::LevelNO);
    d.staticField("LevelNOSnow", &Level_Selection::LevelNOSnow);
    d.staticField("levels", &Level_Selection::levels);
    d.field("LevelButton", &Level_Selection::LevelButton);
    d.field("LevelButtonSnow", &Level_Selection::LevelButtonSnow);
    d.field("Levelcash", &Level_Selection::Levelcash);
    d.field("ModeCash", &Level_Selection::ModeCash);
    d.operation("SelectLevel", &Level_Selection::SelectLevel);
    d.operation("SelectLevelSnow", &Level_Selection::SelectLevelSnow);
    d.operation("FreeMode", &Level_Selection::FreeMode);
    d.operation("Carriermode", &Level_Selection::Carriermode);
    d.operation("Snowmode", &Level_Selection::Snowmode);
    d.operation("BackModeToLevel", &Level_Selection::BackModeToLevel);
    d.operation("BackToMain", &Level_Selection::BackToMain);
    d.operation("BusAd", &Level_Selection::BusAd);
}

void Level_Selection::start() {
    World& w = *world();
    w.setMasterVolume(1);
    w.clock().setTimeScale(1);
    w.setSleepTimeout(World::kNeverSleep);
    const std::string cash = i18n::number(keys::TotalCash.get());
    setText(Levelcash, cash);
    setText(ModeCash, cash);
    const int n = keys::Level.get();
    const int m = keys::Snow.get();
    unlock(n);
    Unlock(m);
}

void Level_Selection::unlock(int a) {
    unlockGrid(LevelButton, "LevelButton", a);
}

void Level_Selection::Unlock(int b) {
    unlockGrid(LevelButtonSnow, "LevelButtonSnow", b);
}

void Level_Selection::SelectLevel(int Level) {
    LevelNO = Level;
    startSequence(Level_Selected());
}

void Level_Selection::SelectLevelSnow(int SnowLevel) {
    LevelNOSnow = SnowLevel;
    startSequence(Level_SelectedSnow());
}

void Level_Selection::FreeMode() {
    // After Next on the last city level the number is one past the grid: free mode then plays the
    // last level rather than a level that does not exist.
    const int count = static_cast<int>(LevelButton.size());
    if (count > 0 && LevelNO >= count) LevelNO = count - 1;
    startSequence(Level_Selected());
}

// The panel moves show the loading panel at the press; their sequences do the rest.
void Level_Selection::Carriermode() {
    startSequence(modeWait());
}

void Level_Selection::Snowmode() {
    startSequence(SnowmodeDelay());
}

void Level_Selection::BackModeToLevel() {
    startSequence(BackModetoL());
}

void Level_Selection::BackToMain() {
    startSequence(BackToMainwait());
}

void Level_Selection::BusAd(std::string link) {
    openLink(link);
}

Sequence Level_Selection::Level_Selected() {
    return move(Then::City);
}
Sequence Level_Selection::Level_SelectedSnow() {
    return move(Then::Snow);
}
Sequence Level_Selection::modeWait() {
    return move(Then::CityGrid);
}
Sequence Level_Selection::SnowmodeDelay() {
    return move(Then::SnowGrid);
}
Sequence Level_Selection::BackModetoL() {
    return move(Then::Modes);
}
Sequence Level_Selection::BackToMainwait() {
    return move(Then::MainMenu);
}

// Every move: the loading panel at once (a sequence runs its first step when it is started), 1 s, the
// ad calls, 3 s, then the move itself, whether or not an ad was shown. Choosing a level also asks for
// the top-right banner, which stays over the mission.
Sequence Level_Selection::move(Then then) {
    const bool toMission = then == Then::City || then == Then::Snow;
    loding->setActive(true);
    co_await wait(1);
    if (toMission) AdsManager::instance->showAdMobBannerTopRight();
    AdsManager::instance->showAdmobInterstitial();
    co_await wait(3);
    World& w = *world();
    switch (then) {
        case Then::City:
            w.loadScene("GamePlay");
            break;
        case Then::Snow:
            w.loadScene("Snow");
            break;
        case Then::CityGrid:
            LevelPanel->setActive(true);
            loding->setActive(false);
            break;
        case Then::SnowGrid:
            LevelPanel2->setActive(true);
            loding->setActive(false);
            break;
        case Then::Modes:
            loding->setActive(false);
            LevelPanel->setActive(false);
            LevelPanel2->setActive(false);
            ModePanel->setActive(true);
            break;
        case Then::MainMenu:
            w.loadScene(1);
            break;
    }
}

}  // namespace kb::game
