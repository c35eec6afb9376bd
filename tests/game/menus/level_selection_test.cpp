// The level selection: the grids unlocked from the stored progress, and every move of the screen with
// its loading panel, its waits and its ad calls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/log.hpp"
#include "engine/store/player_prefs.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/widgets.hpp"
#include "game/ads/ads_manager.hpp"
#include "game/menus/register.hpp"
#include "game/missions/register.hpp"
#include "game/state/keys.hpp"
#include "game/state/level_selection.hpp"
#include "tests/support/engine_guards.hpp"
#include "tests/support/game_guards.hpp"
#include "tests/support/sdk_lines.hpp"

namespace kb::game {
namespace {

constexpr int kSelection = 2;
constexpr int kLevels = 10;

std::uint64_t framesOf(double seconds) {
    return static_cast<std::uint64_t>(std::llround(seconds * 60));
}

// The screen as its scene gives it: the mode panel shown, both grids and the loading panel hidden,
// level 0 of each grid playable with its current-level mark, every other level locked.
class SelectionWorld {
public:
    explicit SelectionWorld(int childrenPerButton = 3) : children_(childrenPerButton) {
        registerGameTypes();
        registerMenuTypes();
        w.clock().setFixedFrameStep(1.0 / 60);
        w.setSceneList({"Start", "MainMenu", "Level_selection", "GamePlay", "Snow"});
        w.setSceneBuilder([this](World& world, int index) {
            loads.emplace_back(index, world.clock().frame());
            world.beginBuild(index);
            if (index == kSelection) build();
            world.commitBuild();
            return true;
        });
        Object* ads = w.createObject("AdsManager");
        w.addComponent<AdsManager>(ads);
        w.markPersistent(ads);
    }

    // Loads the screen and runs its first frame, so it has started.
    Level_Selection& open() {
        w.loadSceneNow(kSelection);
        w.frame(0);
        cursor_ = Log::total();
        return *screen;
    }

    // Runs `n` frames, noting each information line (the ad calls) with its frame.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            w.frame(0);
            for (const LogLine& l : Log::takeSince(cursor_))
                if (l.level == LogLevel::Info && !test::sdkLogLine(l.text))
                    calls.emplace_back(l.text, w.clock().frame());
        }
    }
    std::vector<std::string> errors() {
        std::vector<std::string> out;
        for (const LogLine& l : Log::takeSince(errorCursor_))
            if (l.level == LogLevel::Error) out.push_back(l.text);
        return out;
    }

    // One character per level button: '>' the current level (playable, its mark shown), 'C' passed
    // (playable, completed mark shown), '#' locked (lock shown, not playable), '?' anything else.
    static std::string grid(const std::vector<ObjectRef>& buttons) {
        std::string out;
        for (const ObjectRef& b : buttons) {
            const bool playable = b->getComponent<Button>()->interactable();
            const bool done = b->child(0)->activeSelf(), locked = b->child(1)->activeSelf(),
                       current = b->child(2)->activeSelf();
            if (playable && current && !done && !locked)
                out += '>';
            else if (playable && done && !current && !locked)
                out += 'C';
            else if (!playable && locked && !done && !current)
                out += '#';
            else
                out += '?';
        }
        return out;
    }

    kb::test::QuietLog quietLog;
    kb::test::GameStateGuard gameState;
    PrefsStore store;  // in memory
    kb::test::PrefsGuard storeInUse{store};
    World w;
    Level_Selection* screen = nullptr;
    std::vector<std::pair<int, std::uint64_t>> loads;  // scene index and the frame that loaded it
    std::vector<std::pair<std::string, std::uint64_t>> calls;

private:
    Object* make(const std::string& name, bool active, Object* parent = nullptr) {
        Object* o = w.createObject(name, parent);
        o->setActive(active);
        return o;
    }
    void build() {
        Object* o = make("LevelSelection", true);
        screen = w.addComponent<Level_Selection>(o);
        screen->ModePanel = ObjectRef(make("ModePanel", true));
        screen->LevelPanel = ObjectRef(make("LevelPanel", false));
        screen->LevelPanel2 = ObjectRef(make("LevelPanel2", false));
        screen->loding = ObjectRef(make("Loading", false));
        auto label = [&](const char* name) {
            auto* l = w.addComponent<Label>(make(name, true));
            l->setText("?");
            return Ref<Label>(l);
        };
        screen->Levelcash = label("Levelcash");
        screen->ModeCash = label("ModeCash");
        for (auto* grid : {&screen->LevelButton, &screen->LevelButtonSnow}) {
            Object* panel =
                grid == &screen->LevelButton ? screen->LevelPanel.get() : screen->LevelPanel2.get();
            for (int i = 0; i < kLevels; ++i) {
                Object* b = make("L" + std::to_string(i + 1), true, panel);
                w.addComponent<Button>(b)->setInteractable(i == 0);
                const bool marks[3] = {false, i != 0, i == 0};  // completed, lock, current
                for (int c = 0; c < children_; ++c) make("Child" + std::to_string(c), marks[c], b);
                grid->emplace_back(b);
            }
        }
    }

    int children_;
    std::size_t cursor_ = 0;
    std::size_t errorCursor_ = Log::total();
};

// ---- unlocks ---------------------------------------------------------------------------------------

struct UnlockRow {
    const char* name;
    int level, snow, cash;  // stored; -1 leaves the key out
    const char* city;
    const char* snowGrid;
    const char* cashShown;
    std::vector<std::string> errors = {};  // progress out of range is read as the nearer end, and said
};

TEST(LevelSelectionUnlock, OpensTheGridsUpToTheStoredProgress) {
    const UnlockRow rows[] = {
        {"nothing stored", -1, -1, -1, ">#########", ">#########", "0"},
        {"city 5, snow 0", 5, 0, 2500, "CCCCC>####", ">#########", "2500"},
        {"snow only", -1, 3, 1000, ">#########", "CCC>######", "1000"},
        {"the last level unlocked", 9, 9, 18000, "CCCCCCCCC>", "CCCCCCCCC>", "18000"},
        // The progress reaches the number of levels once the last one is passed: the last button then
        // shows its completed mark, and nothing past the grid is touched.
        {"every level passed", 10, 10, 20000, "CCCCCCCCCC", "CCCCCCCCCC", "20000"},
        {"progress past the grid",
         14,
         0,
         0,
         "CCCCCCCCCC",
         ">#########",
         "0",
         {"stored \"Level\" is 14, above 10; reading it as 10"}},
        {"negative progress",
         -3,
         -3,
         0,
         ">#########",
         ">#########",
         "0",
         {"stored \"Level\" is -3, below 0; reading it as 0",
          "stored \"Snow\" is -3, below 0; reading it as 0"}},
    };
    for (const UnlockRow& r : rows) {
        SCOPED_TRACE(r.name);
        SelectionWorld sw;
        // Stored as another program could leave them, past the game's own checks.
        if (r.level != -1) Prefs::get().setInt(keys::Level.name, r.level);
        if (r.snow != -1) Prefs::get().setInt(keys::Snow.name, r.snow);
        if (r.cash != -1) keys::TotalCash.set(r.cash);
        Level_Selection& s = sw.open();
        EXPECT_EQ(SelectionWorld::grid(s.LevelButton), r.city);
        EXPECT_EQ(SelectionWorld::grid(s.LevelButtonSnow), r.snowGrid);
        EXPECT_EQ(s.Levelcash->text(), r.cashShown);
        EXPECT_EQ(s.ModeCash->text(), r.cashShown);
        EXPECT_EQ(sw.errors(), r.errors);
    }
}

TEST(LevelSelectionUnlock, StartKeepsTheDisplayOnAtFullVolumeAndNormalSpeed) {
    SelectionWorld sw;
    sw.w.setMasterVolume(0);
    sw.w.clock().setTimeScale(0.5);
    sw.open();
    EXPECT_EQ(sw.w.masterVolume(), 1);
    EXPECT_EQ(sw.w.clock().timeScale(), 1);
    EXPECT_EQ(sw.w.sleepTimeout(), -1);
}

// A level button without its marks is a fault of the scene: it is reported by field and index, the
// marks that are there are set, and the screen goes on.
TEST(LevelSelectionUnlock, AButtonWithoutItsMarksIsReportedNotCrashedOn) {
    SelectionWorld sw(1);
    keys::Level.set(2);
    Level_Selection& s = sw.open();
    EXPECT_TRUE(s.LevelButton[1]->child(0)->activeSelf());
    EXPECT_TRUE(s.LevelButton[2]->getComponent<Button>()->interactable());
    const std::vector<std::string> errors = sw.errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front(), "Level_Selection.LevelButton[0] has no child 2; its mark is left as it is");
}

// ---- moves -----------------------------------------------------------------------------------------

enum Panel { kMode = 1, kCity = 2, kSnow = 4, kLoading = 8 };

struct MoveRow {
    const char* operation;
    int arg;                       // -1: none
    std::vector<std::string> ads;  // asked for 1 s after the press, in this order
    int loads;                     // the scene loaded 4 s after the press, or -1
    int panelsAfter;               // the panels shown 4 s after the press, when no scene is loaded
};

int shownPanels(const Level_Selection& s) {
    return (s.ModePanel->activeSelf() ? kMode : 0) | (s.LevelPanel->activeSelf() ? kCity : 0) |
           (s.LevelPanel2->activeSelf() ? kSnow : 0) | (s.loding->activeSelf() ? kLoading : 0);
}

TEST(LevelSelectionMoves, EachShowsTheLoadingPanelAsksForAdsAfterASecondAndMovesOnAfterFour) {
    const std::vector<std::string> interstitial = {"showAdmobInterstitial"};
    const std::vector<std::string> bannerAndInterstitial = {"showAdMobBannerTopRight",
                                                            "showAdmobInterstitial"};
    const MoveRow rows[] = {
        {"SelectLevel", 2, bannerAndInterstitial, 3, 0},
        {"SelectLevelSnow", 4, bannerAndInterstitial, 4, 0},
        {"FreeMode", -1, bannerAndInterstitial, 3, 0},
        // The grid opens over the mode panel, which stays shown under it.
        {"Carriermode", -1, interstitial, -1, kMode | kCity},
        {"Snowmode", -1, interstitial, -1, kMode | kSnow},
        {"BackModeToLevel", -1, interstitial, -1, kMode},
        {"BackToMain", -1, interstitial, 1, 0},
    };
    for (const MoveRow& r : rows) {
        SCOPED_TRACE(r.operation);
        SelectionWorld sw;
        Level_Selection& s = sw.open();
        const std::uint64_t f0 = sw.w.clock().frame();
        if (r.arg >= 0)
            ASSERT_TRUE(callOperation(s, r.operation, r.arg));
        else
            ASSERT_TRUE(callOperation(s, r.operation));
        EXPECT_TRUE(s.loding->activeSelf()) << "the loading panel shows at the press";
        sw.frames(static_cast<int>(framesOf(4)) - 1);
        std::vector<std::pair<std::string, std::uint64_t>> expected;
        for (const std::string& a : r.ads) expected.emplace_back(a, f0 + framesOf(1));
        EXPECT_EQ(sw.calls, expected);
        EXPECT_EQ(sw.loads.size(), 1u) << "nothing is loaded before 4 s";
        EXPECT_EQ(shownPanels(s), kMode | kLoading) << "nothing moves before 4 s";
        sw.frames(1);
        if (r.loads < 0) {
            EXPECT_EQ(shownPanels(s), r.panelsAfter);
            EXPECT_EQ(sw.loads.size(), 1u);
        } else {
            // Requested in the frame 4 s after the press, done at that frame's end.
            ASSERT_EQ(sw.loads.size(), 2u);
            EXPECT_EQ(sw.loads.back(), std::make_pair(r.loads, f0 + framesOf(4)));
        }
    }
}

TEST(LevelSelectionMoves, ChoosingALevelSetsItsNumberAtOnce) {
    SelectionWorld sw;
    Level_Selection& s = sw.open();
    s.SelectLevel(2);
    EXPECT_EQ(Level_Selection::LevelNO, 2);
    EXPECT_EQ(Level_Selection::LevelNOSnow, 0);
    s.SelectLevelSnow(7);
    EXPECT_EQ(Level_Selection::LevelNOSnow, 7);
    EXPECT_EQ(Level_Selection::LevelNO, 2);
}

// Free mode plays the city level the run holds: 0 after a launch, the last one chosen or reached by
// Next, and the last level once Next has gone past it.
TEST(LevelSelectionMoves, FreeModePlaysTheCurrentCityLevel) {
    const std::pair<int, int> rows[] = {{0, 0}, {6, 6}, {9, 9}, {10, 9}};
    for (const auto& [held, played] : rows) {
        SCOPED_TRACE(held);
        SelectionWorld sw;
        Level_Selection& s = sw.open();
        Level_Selection::LevelNO = held;
        s.FreeMode();
        sw.frames(static_cast<int>(framesOf(4)));
        EXPECT_EQ(sw.loads.back().first, 3);
        EXPECT_EQ(Level_Selection::LevelNO, played);
        EXPECT_EQ(Level_Selection::LevelNOSnow, 0);
    }
}

TEST(LevelSelectionMoves, TheCrossPromotionButtonOpensItsLink) {
    std::vector<std::string> opened;
    kb::test::DeviceGuard device([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    SelectionWorld sw;
    sw.open().BusAd("https://kerbside.example/more-bus-games");
    EXPECT_EQ(opened, std::vector<std::string>{"https://kerbside.example/more-bus-games"});
}

}  // namespace
}  // namespace kb::game
