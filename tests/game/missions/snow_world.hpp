#pragma once
// A snow mission built in code, the way the Snow scene wires it: the controller, the bus with its stop
// handler, every level object, stop mark, walker and figure, the intro cameras and bus, and the snowfall.
#include "game/missions/gameplaysnow004.hpp"
#include "game/missions/player004snow.hpp"
#include "tests/game/missions/mission_world.hpp"

namespace kb::game::test {

// The torque the scene gives the bus, on the levels that keep it.
inline constexpr float kSceneTorque = 1600;

// Everything the snow scene holds, as pointers into the scene built last.
struct SnowScene {
    GameplaySnow004* gp = nullptr;
    Player004Snow* stops = nullptr;
    Object* bus = nullptr;
    RigidBody* body = nullptr;
    VehicleController* vehicle = nullptr;
};

class SnowWorld : public MissionWorld {
public:
    // Builds the snow scene for `level` (the selected snow level number) and starts it unless told not to.
    explicit SnowWorld(int level = 5, bool startNow = true) : MissionWorld(kSnowScene) {
        Level_Selection::LevelNOSnow = level;
        if (startNow) open();
    }

    SnowScene snow;

private:
    void build(World&) override {
        Object* controller = make("SnowManager");
        auto* gp = w.addComponent<GameplaySnow004>(controller);
        Object* bus = make("Bus");
        bus->setTag("Player");
        bus->setPosition({500, 0, 500});
        auto* body = w.addComponent<RigidBody>(bus);
        body->setKind(BodyKind::Kinematic);
        auto* vehicle = w.addComponent<VehicleController>(bus);
        vehicle->engineTorque = kSceneTorque;
        VehicleController::setSteeringSensitivity(0.6f);
        auto* stops = w.addComponent<Player004Snow>(bus);

        gp->BusTextures = liveries;
        gp->material1 = material1;
        gp->material2 = material2;
        for (int k = 0; k < 10; ++k) {
            gp->LEVELS.emplace_back(make("L" + std::to_string(k + 1), false));
            gp->posstions.push_back(mark("Start" + std::to_string(k), {10.0f * k, 0, 5}, 10.0f * k));
        }
        for (int i = 0; i < 5; ++i) gp->CameraAngles.emplace_back(make("Angle" + std::to_string(i), false));
        auto obj = [&](const char* name, bool active) { return ObjectRef(make(name, active)); };
        gp->Level_failed = obj("Level_failed", false);
        gp->Level_passed = obj("Level_passed", false);
        gp->rcc_cam = obj("rcc_cam", true);
        gp->Controls = obj("Controls", true);
        gp->Skipbtn = obj("Skipbtn", false);
        gp->EngineStart = obj("EngineStart", true);
        gp->L1cam = obj("L1cam", false);
        gp->L1cam2 = obj("L1cam2", false);
        Object* introBus = make("L1Bus", false);
        for (int i = 0; i < 4; ++i) w.addComponent<Rotate>(make("Wheel" + std::to_string(i), true, introBus));
        gp->L1Bus = ObjectRef(introBus);
        gp->L4Cam = obj("L4Cam", false);
        gp->Blackpanel = obj("Blackpanel", false);
        gp->Player = ObjectRef(bus);
        gp->Loading = obj("Loading", false);
        gp->SnowParticale = obj("SnowParticale", true);
        gp->completeTextcash = w.addComponent<Label>(make("CashText"));
        gp->LevelNo = w.addComponent<Label>(make("LevelText"));
        gp->snow = stops;
        gp->SensitivitySlider = w.addComponent<Slider>(make("SensitivitySlider"));
        gp->MusicSlider = w.addComponent<Slider>(make("MusicSlider"));
        gp->SoundSlider = w.addComponent<Slider>(make("SoundSlider"));
        gp->Sound = w.addComponent<AudioSource>(make("Sound"));

        stops->Manager = gp;
        stops->controls = obj("controls", true);
        // All arrows hidden: the level-0 boarding shows the first ones.
        wireStops(*stops, bus, gp->rcc_cam, [](int) { return false; });

        snow = SnowScene{gp, stops, bus, body, vehicle};
    }
};

}  // namespace kb::game::test
