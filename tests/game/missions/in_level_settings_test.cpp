// Both controllers' settings panel and driving-screen extras: the scheme buttons and their cycle, the
// camera cycle and its reset of the scheme cycle, sensitivity, quality, music and sound, the door. Each
// case runs on the city and on the snow controller, which must act alike.
#include "game/missions/in_level_settings.hpp"

#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "game/missions/gameplay003.hpp"
#include "game/missions/gameplaysnow004.hpp"
#include "game/state/keys.hpp"
#include "packages/vehicle/vehicle_input.hpp"
#include "tests/game/missions/city_world.hpp"
#include "tests/game/missions/snow_world.hpp"

namespace kb::game::test {
namespace {

// One campaign's mission world: its controller, the door its stop handler opens, its scene.
struct CityMission {
    using WorldType = CityWorld;
    using Controller = Gameplay003;
    static constexpr int scene = kGamePlay;
    static Gameplay003& gp(CityWorld& cw) { return *cw.city.gp; }
    static Animator& door(CityWorld& cw) { return *cw.city.stops->Door.get(); }
};
struct SnowMission {
    using WorldType = SnowWorld;
    using Controller = GameplaySnow004;
    static constexpr int scene = kSnowScene;
    static GameplaySnow004& gp(SnowWorld& sw) { return *sw.snow.gp; }
    static Animator& door(SnowWorld& sw) { return *sw.snow.stops->Door.get(); }
};

template <class M>
class InLevel : public ::testing::Test {};
using BothMissions = ::testing::Types<CityMission, SnowMission>;
class MissionNames {
public:
    template <class M>
    static std::string GetName(int) {
        return std::is_same_v<M, CityMission> ? "City" : "Snow";
    }
};
TYPED_TEST_SUITE(InLevel, BothMissions, MissionNames);

int schemeNow() {
    return static_cast<int>(VehicleInput::scheme());
}

TYPED_TEST(InLevel, SchemeCycleAndTheDirectButtons) {
    struct Case {
        const char* name;
        std::vector<const char*> presses;
        std::vector<int> schemes;  // after each press
    };
    const Case cases[] = {
        {"cycle from a fresh scene",
         {"ButtonClick", "ButtonClick", "ButtonClick", "ButtonClick"},
         {1, 0, 2, 1}},
        {"direct buttons", {"Slider", "Steering", "Tilt", "Buttens"}, {3, 2, 1, 0}},
        // The direct buttons do not move the cycle: its second press still selects buttons.
        {"direct buttons leave the cycle", {"ButtonClick", "Slider", "ButtonClick"}, {1, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        typename TypeParam::WorldType mw;
        for (std::size_t i = 0; i < c.presses.size(); ++i) {
            ASSERT_TRUE(callOperation(TypeParam::gp(mw), c.presses[i]));
            EXPECT_EQ(schemeNow(), c.schemes[i]) << "after press " << i + 1 << " (" << c.presses[i] << ")";
        }
    }
}

// Which of the five angles and the vehicle camera are shown, as a string: "rcc" or "angle N".
template <class Controller>
std::string shownView(const Controller& gp) {
    std::string out;
    if (gp.rcc_cam->activeSelf()) out += "rcc ";
    for (int i = 0; i < 5; ++i)
        if (gp.CameraAngles[i]->activeSelf()) out += "angle" + std::to_string(i) + " ";
    return out;
}

TYPED_TEST(InLevel, SixCameraPressesGoRoundTheAnglesBackToTheVehicleCamera) {
    typename TypeParam::WorldType mw;
    auto& gp = TypeParam::gp(mw);
    const char* expected[] = {"angle0 ", "angle1 ", "angle2 ", "angle3 ", "angle4 ", "rcc "};
    EXPECT_EQ(shownView(gp), "rcc ");
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 6; ++i) {
            gp.cameraAngels();
            EXPECT_EQ(shownView(gp), expected[i]) << "press " << i + 1 << " of round " << round + 1;
            EXPECT_EQ(gp.Counter, (i + 1) % 6);
        }
}

TYPED_TEST(InLevel, TheThirdAngleStartsTheSchemeCycleAgain) {
    // Whatever the cycle button's position, three camera presses then the cycle button select tilt.
    for (int cyclePresses : {0, 1, 2}) {
        SCOPED_TRACE(std::to_string(cyclePresses) + " cycle presses first");
        typename TypeParam::WorldType mw;
        auto& gp = TypeParam::gp(mw);
        for (int i = 0; i < cyclePresses; ++i) gp.ButtonClick();
        for (int i = 0; i < 3; ++i) gp.cameraAngels();
        EXPECT_EQ(gp.clickCounter, 0);
        gp.ButtonClick();
        EXPECT_EQ(schemeNow(), 1);
    }
}

TYPED_TEST(InLevel, ARestartStartsBothCyclesAtZero) {
    typename TypeParam::WorldType mw;
    for (int i = 0; i < 2; ++i) TypeParam::gp(mw).ButtonClick();
    for (int i = 0; i < 4; ++i) TypeParam::gp(mw).cameraAngels();
    mw.w.loadSceneNow(TypeParam::scene);
    mw.frames(1);
    auto& gp = *mw.w.template componentsOf<typename TypeParam::Controller>().at(0);
    EXPECT_EQ(gp.clickCounter, 0);
    EXPECT_EQ(gp.Counter, 0);
    EXPECT_EQ(shownView(gp), "rcc ");
    gp.cameraAngels();
    EXPECT_EQ(shownView(gp), "angle0 ");
}

TYPED_TEST(InLevel, TooFewAnglesIsAnErrorNotACrash) {
    typename TypeParam::WorldType mw;
    auto& gp = TypeParam::gp(mw);
    gp.CameraAngles.resize(2);
    for (int i = 0; i < 6; ++i) gp.cameraAngels();
    EXPECT_EQ(shownView(gp), "rcc ");
    EXPECT_FALSE(mw.takeLog(LogLevel::Error).empty());
}

TYPED_TEST(InLevel, TheSensitivitySliderSetsTheBusSensitivity) {
    typename TypeParam::WorldType mw;
    auto& gp = TypeParam::gp(mw);
    gp.SensitivitySlider->setRange(0.2f, 2);
    gp.SensitivitySlider->setValue(1.6f);
    ASSERT_TRUE(callOperation(gp, "streeingSensity"));
    EXPECT_FLOAT_EQ(VehicleController::steeringSensitivity(), 1.6f);
}

// The slider's value is what every bus of the run steers with: the next scene's controller shows it on
// its own slider.
TEST(InLevelSensitivity, TheRunKeepsTheSlidersSensitivity) {
    CityWorld cw;
    cw.city.gp->SensitivitySlider->setRange(0.2f, 2);
    cw.city.gp->SensitivitySlider->setValue(1.6f);
    cw.city.gp->streeingSensity();
    cw.beforeCommit = [](World&, int) { EXPECT_FLOAT_EQ(VehicleController::steeringSensitivity(), 1.6f); };
    cw.w.loadSceneNow(kGamePlay);
    cw.frames(1);
    EXPECT_FLOAT_EQ(VehicleController::steeringSensitivity(), 1.6f);
}

TYPED_TEST(InLevel, TheThreeQualityButtonsSetTheQualityLevel) {
    typename TypeParam::WorldType mw;
    const std::pair<const char*, int> cases[] = {{"LowQulity", 0}, {"HighQulity", 2}, {"MediumQulity", 1}};
    for (const auto& [op, level] : cases) {
        ASSERT_TRUE(callOperation(TypeParam::gp(mw), op));
        EXPECT_EQ(mw.w.qualityLevel(), level) << op;
    }
}

TYPED_TEST(InLevel, MusicSliderOffAndOnActOnTheMusicObject) {
    typename TypeParam::WorldType mw;
    auto& gp = TypeParam::gp(mw);
    gp.MusicSlider->setValue(0.25f);
    ASSERT_TRUE(callOperation(gp, "MusicControl"));
    EXPECT_FLOAT_EQ(keys::Music.get(), 0.25f);
    EXPECT_FLOAT_EQ(mw.music->effectiveVolume(), 0.25f);
    EXPECT_TRUE(mw.music->isPlaying());
    ASSERT_TRUE(callOperation(gp, "MusicOff"));
    EXPECT_FALSE(mw.music->isPlaying());
    ASSERT_TRUE(callOperation(gp, "MusicON"));
    EXPECT_TRUE(mw.music->isPlaying());
    EXPECT_FLOAT_EQ(mw.music->effectiveVolume(), 0.25f);
    EXPECT_TRUE(mw.takeLog(LogLevel::Error).empty());

    gp.SoundSlider->setValue(0.4f);
    ASSERT_TRUE(callOperation(gp, "SoundControl"));
    EXPECT_FLOAT_EQ(keys::Sound.get(), 0.4f);
    EXPECT_FLOAT_EQ(gp.Sound->effectiveVolume(), 0.4f);
    EXPECT_FLOAT_EQ(mw.music->effectiveVolume(), 0.25f) << "the sound slider leaves the music alone";
}

TYPED_TEST(InLevel, TheSlidersShowTheStoredVolumesAndTheSchemeAndQualityAreKept) {
    typename TypeParam::WorldType mw;
    // Chosen on the menu (or in an earlier run), then the level starts.
    keys::Music.set(0.2f);
    keys::Sound.set(0.68f);
    keys::Scheme.set(static_cast<int>(ControlScheme::SteeringWheel));
    keys::Quality.set(0);
    mw.w.loadSceneNow(TypeParam::scene);
    mw.frames(1);
    auto& gp = *mw.w.template componentsOf<typename TypeParam::Controller>().at(0);
    EXPECT_FLOAT_EQ(gp.MusicSlider->value(), 0.2f) << "not the scene's 100 %";
    EXPECT_FLOAT_EQ(gp.SoundSlider->value(), 0.68f);
    EXPECT_EQ(VehicleInput::scheme(), ControlScheme::SteeringWheel);
    EXPECT_EQ(mw.w.qualityLevel(), 0);
    EXPECT_FLOAT_EQ(gp.Sound->effectiveVolume(), 0.68f * gp.Sound->volume());
    ASSERT_TRUE(callOperation(gp, "Tilt"));
    ASSERT_TRUE(callOperation(gp, "HighQulity"));
    EXPECT_EQ(keys::Scheme.get(), static_cast<int>(ControlScheme::Tilt));
    EXPECT_EQ(keys::Quality.get(), 2);
}

// A scene opened on its own has no music object: each music operation writes one error line.
TEST(InLevelMusic, WithoutAMusicObjectEachOperationLogsOneError) {
    CityWorld cw;
    cw.w.destroy(cw.music->object());
    cw.frames(1);
    cw.takeLog(LogLevel::Error);
    Gameplay003& gp = *cw.city.gp;
    gp.MusicSlider->setValue(0.5f);
    for (const char* op : {"MusicControl", "MusicOff", "MusicON"}) {
        ASSERT_TRUE(callOperation(gp, op));
        EXPECT_EQ(cw.takeLog(LogLevel::Error).size(), 1u) << op;
    }
    EXPECT_FLOAT_EQ(keys::Music.get(), 0.5f);  // the setting is kept for when the music comes
}

TYPED_TEST(InLevel, DoorOpenThenCloseLeavesItClosing) {
    typename TypeParam::WorldType mw;
    auto& gp = TypeParam::gp(mw);
    Animator& door = TypeParam::door(mw);
    const struct {
        const char* ops[2];
        bool open, close;
    } cases[] = {{{"DoorOpen", nullptr}, true, false},
                 {{"DoorOpen", "DoorClose"}, false, true},
                 {{"DoorClose", "DoorOpen"}, true, false}};
    for (const auto& c : cases) {
        for (const char* op : c.ops)
            if (op) {
                ASSERT_TRUE(callOperation(gp, op));
            }
        EXPECT_EQ(door.getBool("open"), c.open) << c.ops[0];
        EXPECT_EQ(door.getBool("close"), c.close) << c.ops[0];
    }
}

}  // namespace
}  // namespace kb::game::test
