// The main menu in its scene: what the first start shows and stores, the livery arrows with their tunes,
// the pictures, the play and settings moves with their waits and ad calls, the settings panel's sliders
// and buttons, the links and exit.
#include "game/menus/main_menu.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/platform/device.hpp"
#include "engine/render/material.hpp"
#include "engine/store/player_prefs.hpp"
#include "engine/store/prefs.hpp"
#include "game/missions/gameplaysnow004.hpp"
#include "game/missions/in_level_settings.hpp"
#include "game/state/keys.hpp"
#include "packages/vehicle/vehicle_controller.hpp"
#include "packages/vehicle/vehicle_input.hpp"
#include "tests/game/menus/menu_scene.hpp"

namespace kb::game::test {
namespace {

// Paths in these tests are these prefixes plus a tail, so M + "/Play" is looked up as
// Canvas/Panel/Play. The tails keep the scene's own spelling, such as "Buttens" and "LowQulity",
// and must change together with it.
const std::string M = "Canvas/Panel";
const std::string S = "Canvas/Settingpanel/Box";

// Adds the menu's own component, music and pictures to the scene fixture. adCalls, logged and
// markLog share one log cursor: each moves it past all lines it reads, matching or not, so a line
// seen by one is gone for the next.
class MainMenu : public MenuScene {
protected:
    // Looked up afresh on every call, since loading the scene again builds a new component; a
    // reference kept across open() would belong to the earlier visit.
    Main_Menu& menu() {
        auto all = world().componentsOf<Main_Menu>();
        if (all.size() != 1) ADD_FAILURE() << all.size() << " main menus";
        return *all.at(0);
    }
    // Opens the menu past the profile's welcome step, as every start after the first.
    void openMenu() {
        // Stored before the scene loads, so the start hooks already find it.
        keys::FirstTime.set(1);
        open();
    }
    AudioSource& music() { return *menu().Music.get(); }
    std::string clip() {
        // No clip gives an empty name, so a silent source fails a comparison instead of
        // dereferencing null.
        AudioClip* c = music().clip();
        return c ? c->name() : "";
    }
    // The ads manager's calls since the last look, in order.
    std::vector<std::string> adCalls() {
        std::vector<std::string> out;
        // rfind with position 0 matches only at the start of the line, so a line that merely
        // contains "show" further on is not counted.
        for (const LogLine& l : Log::takeSince(cursor_))
            if (l.text.rfind("show", 0) == 0 || l.text.rfind("hide", 0) == 0) out.push_back(l.text);
        return out;
    }
    std::vector<bool> pictures() {
        std::vector<bool> out;
        // Reads each picture's own flag, in the order of profileImage, whatever its parents show.
        for (const ObjectRef& o : menu().profileImage) out.push_back(o->activeSelf());
        return out;
    }
};

// Calls open() and not openMenu(), because FirstTime must still be unset for this to be a first
// start.
TEST_F(MainMenu, TheFirstStartShowsNoCashDriverZeroAndNoNameAndStoresTheMusicVolume) {
    // The banners are asked for while the menu starts, so the cursor has to be placed before
    // open().
    markLog();
    open();
    EXPECT_EQ(text(M + "/CashBar/Cash"), "0");
    EXPECT_EQ(text(M + "/ProfileBtn/PlayerName"), "");
    EXPECT_EQ(pictures(), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(clip(), "Tune0");
    EXPECT_TRUE(music().isPlaying());
    // Nothing in the test sets this key and the data folder is fresh, so the value was stored by
    // the start itself.
    EXPECT_FLOAT_EQ(keys::Music.get(), 0.6f);
    EXPECT_FLOAT_EQ(music().effectiveVolume(), 0.6f);
    EXPECT_FLOAT_EQ(menu().Sound->effectiveVolume(), 1.0f);
    EXPECT_EQ(world().sleepTimeout(), -1) << "the screen never dims";
    EXPECT_EQ(adCalls(), (std::vector<std::string>{"showAdMobBannerTopLeft", "showAdMobBannerTopRight"}));
}

TEST_F(MainMenu, TheStoredLiveryIsWornWithItsTuneAndTheArrowsGoOnFromIt) {
    // The three keys are set before opening because the menu is expected to come up already
    // showing them.
    keys::counter.set(4);
    keys::TotalCash.set(2500);
    keys::name.set("Ana");
    openMenu();
    EXPECT_EQ(clip(), "Tune4");
    EXPECT_EQ(text(M + "/CashBar/Cash"), "2500");
    EXPECT_EQ(text(M + "/ProfileBtn/PlayerName"), "Ana");
    for (Material* m : {menu().material1, menu().material2}) {
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->mainTexture()->name(), "Livery4") << "the showroom bus wears the stored livery";
    }

    // LeftBtn is the arrow that raises the counter, here from 4 to 5; Rightbtn lowers it.
    ASSERT_TRUE(press(M + "/LeftBtn"));
    EXPECT_EQ(menu().clickCounter, 5);
    EXPECT_EQ(keys::counter.get(), 5);
    EXPECT_EQ(clip(), "Tune5");
    EXPECT_EQ(music().playedSeconds(), 0) << "the new tune starts from its beginning";
    for (Material* m : {menu().material1, menu().material2}) {
        EXPECT_EQ(m->mainTexture()->name(), "Livery5");
        // The emission map has to change together with the main texture, or the glow would keep
        // the previous livery's picture.
        EXPECT_EQ(m->getTexture("_EmissionMap")->name(), "Livery5");
    }
}

TEST_F(MainMenu, TheCashShowsTheStoreWheneverItChanges) {
    // A daily reward claimed (+200) and a driver hired (-500) under the open menu.
    openMenu();
    EXPECT_EQ(text(M + "/CashBar/Cash"), "0");
    keys::TotalCash.set(200);
    // The label follows the store from the next frame, so a frame must run between the change and
    // the check.
    frames(1);
    EXPECT_EQ(text(M + "/CashBar/Cash"), "200");
    // Raised first so that the hire can be paid: 4200 - 500 = 3700.
    keys::TotalCash.set(4200);
    frames(1);
    keys::TotalCash.set(3700);
    frames(1);
    EXPECT_EQ(text(M + "/CashBar/Cash"), "3700");
}

// The liveries run from 0 to 6 and only one arrow shows at a time. Which one depends on the way
// walked, not on the counter alone: at 3 it is LeftBtn going up and Rightbtn coming down.
TEST_F(MainMenu, SixPressesEachWayWalkTheLiveriesAndSwapTheArrowsAtTheEnds) {
    openMenu();
    ASSERT_TRUE(shown(M + "/LeftBtn"));
    ASSERT_FALSE(shown(M + "/Rightbtn"));
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(press(M + "/LeftBtn"));
        EXPECT_EQ(menu().clickCounter, k);
        EXPECT_EQ(keys::counter.get(), k);
        EXPECT_EQ(menu().material1->mainTexture()->name(), "Livery" + std::to_string(k));
        // Going up, LeftBtn stays until 6 is reached, and only there does Rightbtn take its place.
        EXPECT_EQ(shown(M + "/LeftBtn"), k < 6);
        EXPECT_EQ(shown(M + "/Rightbtn"), k == 6);
    }
    for (int k = 5; k >= 0; --k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(press(M + "/Rightbtn"));
        EXPECT_EQ(menu().clickCounter, k);
        EXPECT_EQ(clip(), "Tune" + std::to_string(k));
        // Coming down, the swap back happens only at 0.
        EXPECT_EQ(shown(M + "/Rightbtn"), k > 0);
        EXPECT_EQ(shown(M + "/LeftBtn"), k == 0);
    }
}

TEST_F(MainMenu, StoredPictureChoiceShowsItsPictureBesideTheDriversEveryFrame) {
    struct Case {
        int prof, p;
        std::vector<bool> shown;
    };
    // prof counts from 0 and p from 1: prof 0 with p 3 shows indexes 0 and 2. A p of 0, or one
    // past the five pictures such as 6, adds none.
    const Case cases[] = {
        {0, 3, {true, false, true, false, false}},
        {4, 1, {true, false, false, false, true}},
        {1, 0, {false, true, false, false, false}},
        {1, 6, {false, true, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "prof " << c.prof << ", p " << c.p);
        keys::prof.set(c.prof);
        keys::p.set(c.p);
        openMenu();
        EXPECT_EQ(pictures(), c.shown);
    }
    // Set while the menu runs, the choice shows from the next frame; nothing is hidden.
    keys::p.set(2);
    // prof is still 1 from the last case, and p 2 picks that same index 1, so a single picture
    // shows.
    frames(1);
    EXPECT_EQ(pictures(), (std::vector<bool>{false, true, false, false, false}));
}

// The waits are checked from both sides in whole frames at 60 a second. The ad comes between
// frames 87 and 93 after the press, around 1.5 s, and the move between frames 267 and 273, around
// 4.5 s.
TEST_F(MainMenu, PlayAndSettingsShowTheLoadingPanelAndMoveOnFourAndAHalfSecondsLaterAfterOneInterstitial) {
    openMenu();
    markLog();
    ASSERT_TRUE(press(M + "/SettingsBtn"));
    EXPECT_TRUE(shown("Canvas/Loading"));
    runFor(1.45);
    EXPECT_EQ(logged("showAdmobInterstitial"), 0);
    runFor(0.1);
    EXPECT_EQ(logged("showAdmobInterstitial"), 1);
    runFor(2.9);
    EXPECT_FALSE(shown("Canvas/Settingpanel"));
    runFor(0.1);
    EXPECT_FALSE(shown("Canvas/Loading"));
    EXPECT_TRUE(shown("Canvas/Settingpanel"));
    ASSERT_TRUE(press(S + "/Close"));
    EXPECT_FALSE(shown("Canvas/Settingpanel"));

    ASSERT_TRUE(press(M + "/Play"));
    EXPECT_TRUE(shown("Canvas/Loading"));
    runFor(4.45);
    // Counts from the previous look, just after the first ad, so a second ad during the settings
    // move would show up here as well.
    EXPECT_EQ(logged("showAdmobInterstitial"), 1);
    EXPECT_EQ(world().activeSceneName(), "MainMenu");
    runFor(0.1);
    EXPECT_EQ(world().activeSceneName(), "Level_selection");
}

TEST_F(MainMenu, TheSlidersStoreTheVolumesAndSetTheSteeringSensitivityQuietly) {
    openMenu();
    markLog();
    // Setting the slider's value runs its handler at once; no frame is needed before the checks.
    widget<Slider>(S + "/MusicSlider").setValue(0.25f);
    EXPECT_FLOAT_EQ(keys::Music.get(), 0.25f);
    EXPECT_FLOAT_EQ(music().effectiveVolume(), 0.25f);
    widget<Slider>(S + "/SoundSlider").setValue(0.4f);
    EXPECT_FLOAT_EQ(keys::Sound.get(), 0.4f);
    EXPECT_FLOAT_EQ(menu().Sound->effectiveVolume(), 0.4f);
    widget<Slider>(S + "/SensitivitySlider").setValue(1.7f);
    EXPECT_FLOAT_EQ(VehicleController::steeringSensitivity(), 1.7f);
    EXPECT_FLOAT_EQ(keys::Sensitivity.get(), 1.7f) << "the sensitivity is kept for later starts";
    // An empty text is found in every line, so this counts everything logged since markLog.
    EXPECT_EQ(logged(""), 0) << "no mission controller in the menu scene, and no word about it";
    // A snow controller set on the screen whose bus cannot steer is reported, once a move.
    Object* snow = world().createObject("SnowController");
    snow->setActive(false);  // held only: no mission runs here
    menu().GpSnow = world().addComponent<GameplaySnow004>(snow);
    menu().GpSnow->Player = ObjectRef(world().createObject("NotABus"));
    widget<Slider>(S + "/SensitivitySlider").setValue(1.5f);
    EXPECT_EQ(logged("Main_Menu.GpSnow: its Player has no VehicleController"), 1);
    // Put back to 1.7, the value the later visit is checked against.
    widget<Slider>(S + "/SensitivitySlider").setValue(1.7f);

    // A later visit shows the sensitivity the buses steer with, and the player's volumes.
    open();
    EXPECT_FLOAT_EQ(widget<Slider>(S + "/SensitivitySlider").value(), 1.7f);
    // A first start stores 0.6 for the music; a later one must leave the player's 0.25 alone.
    EXPECT_FLOAT_EQ(keys::Music.get(), 0.25f);
    EXPECT_FLOAT_EQ(widget<Slider>(S + "/MusicSlider").value(), 0.25f);
    EXPECT_FLOAT_EQ(widget<Slider>(S + "/SoundSlider").value(), 0.4f);
    EXPECT_FLOAT_EQ(music().effectiveVolume(), 0.25f);
}

TEST_F(MainMenu, TheSettingsButtonsSetTheControlSchemeAndTheGraphicsQuality) {
    // A -1 marks the column that the button does not touch; the scheme column decides which pair
    // of checks runs.
    struct Case {
        const char* button;
        int scheme;  // -1: not a scheme button
        int quality;
    };
    const Case cases[] = {
        {"Tilt", 1, -1},      {"Steering", 2, -1},   {"Buttens", 0, -1},
        {"LowQulity", -1, 0}, {"HighQulity", -1, 2}, {"MediumQulity", -1, 1},
    };
    openMenu();
    ASSERT_TRUE(press(M + "/SettingsBtn"));
    // Just past the 4.5 s wait, so the settings panel is open and its buttons can be pressed.
    runFor(4.6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(press(S + "/" + c.button));
        if (c.scheme >= 0) {
            EXPECT_EQ(static_cast<int>(VehicleInput::scheme()), c.scheme);
            EXPECT_EQ(keys::Scheme.get(), c.scheme) << "kept for the next start";
        } else {
            EXPECT_EQ(world().qualityLevel(), c.quality);
            EXPECT_EQ(keys::Quality.get(), c.quality);
        }
        // The marks are compared after one more frame, which gives the panel time to follow the
        // choice.
        frames(1);
        // The panel marks the choice in force, and only it, in each row.
        for (const char* b : {"Buttens", "Tilt", "Steering", "LowQulity", "MediumQulity", "HighQulity"}) {
            const Object* o = world().find(S + "/" + b);
            ASSERT_TRUE(o);
            const auto* mark = o->getComponent<SettingMark>();
            ASSERT_TRUE(mark) << b;
            // Each mark names its row and the value it stands for, so after "Tilt" the scheme row
            // must mark value 1 while the quality row still marks the current level.
            const bool chosen = mark->setting == "scheme"
                                    ? mark->value == static_cast<int>(VehicleInput::scheme())
                                    : mark->value == world().qualityLevel();
            // Compared with chosen as a bool, so a button wrongly marked fails just as one wrongly
            // left unmarked does.
            EXPECT_EQ(o->getComponent<Image>()->color() == mark->markedColor, chosen) << b;
        }
    }
}

TEST_F(MainMenu, TheLinkButtonsOpenTheirWebLinksAndAnythingElseIsRefusedWithOneErrorLine) {
    std::vector<std::string> opened;
    setLinkOpener([&opened](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    openMenu();
    for (const char* b : {"/Rate", "/Privacy", "/MoreGames", "/BusGames"}) ASSERT_TRUE(press(M + b)) << b;
    ASSERT_EQ(opened.size(), 4u);
    for (const std::string& url : opened) EXPECT_EQ(url.rfind("https://", 0), 0u) << url;

    markLog();
    // callOperation is expected to return true even though the link is refused: the operation was
    // found and run, and the refusal shows only in the log and in the unchanged count of opened
    // links.
    for (const char* op : {"Rateus", "Privacy", "MoreGames", "BusGamesAd"})
        EXPECT_TRUE(callOperation(menu(), op, nlohmann::json("file:///etc/passwd"))) << op;
    EXPECT_EQ(opened.size(), 4u);
    // One line for each of the four operations, counted from markLog.
    EXPECT_EQ(logged("refused to open link"), 4);
}

TEST_F(MainMenu, ExitAsksFirstAndQuitEndsTheGame) {
    openMenu();
    ASSERT_TRUE(press(M + "/Exit"));
    EXPECT_TRUE(shown("Canvas/ExitPanel"));
    ASSERT_TRUE(press("Canvas/ExitPanel/Box/No"));
    EXPECT_FALSE(shown("Canvas/ExitPanel"));
    // Checked before the second round, so that the quit seen at the end can only come from Yes.
    EXPECT_FALSE(world().quitRequested());
    ASSERT_TRUE(press(M + "/Exit"));
    ASSERT_TRUE(press("Canvas/ExitPanel/Box/Yes"));
    EXPECT_TRUE(world().quitRequested());
}

}  // namespace
}  // namespace kb::game::test
