#pragma once
// A city mission built in code, the way the GamePlay scene wires it: the controller, the bus with its
// stop handler, every level object, stop mark, walker and figure.
#include "game/missions/gameplay003.hpp"
#include "game/missions/player003.hpp"
#include "tests/game/missions/mission_world.hpp"

namespace kb::game::test {

// Everything the city scene holds, as pointers into the scene built last.
struct CityScene {
    Gameplay003* gp = nullptr;
    Player003* stops = nullptr;
    Object* bus = nullptr;
    RigidBody* body = nullptr;
    VehicleController* vehicle = nullptr;
};

class CityWorld : public MissionWorld {
public:
    // Builds the city for `level` (the selected city level number) and starts it unless told not to.
    explicit CityWorld(int level = 5, bool startNow = true) : MissionWorld(kGamePlay) {
        Level_Selection::LevelNO = level;
        if (startNow) open();
    }

    CityScene city;

private:
    void build(World&) override {
        Object* controller = make("Controller");
        auto* gp = w.addComponent<Gameplay003>(controller);
        Object* bus = make("Bus");
        bus->setTag("Player");
        bus->setPosition({500, 0, 500});
        auto* body = w.addComponent<RigidBody>(bus);
        body->setKind(BodyKind::Kinematic);
        auto* vehicle = w.addComponent<VehicleController>(bus);
        // The run's sensitivity, as the player left it in the menu; later scenes of the run keep theirs.
        if (loads.size() == 1) VehicleController::setSteeringSensitivity(0.7f);
        auto* stops = w.addComponent<Player003>(bus);

        gp->material1 = material1;
        gp->material2 = material2;
        gp->BusTextures = liveries;
        for (int k = 0; k < 10; ++k) {
            gp->LEVELS.emplace_back(make("L" + std::to_string(k + 1), false));
            gp->posstions.push_back(mark("Start" + std::to_string(k), {10.0f * k, 0, 5}, 10.0f * k));
        }
        for (int i = 0; i < 3; ++i)
            gp->L1CamPos.push_back(mark("L1CamPos" + std::to_string(i), {0, 20, 40.0f * i}, 30.0f * i));
        for (int i = 0; i < 6; ++i) {
            Object* wheel = make("Tyre" + std::to_string(i));
            w.addComponent<Rotate>(wheel);
            gp->tyres.emplace_back(wheel);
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
        gp->L1camPic = obj("L1camPic", false);
        gp->Blackpanel = obj("Blackpanel", false);
        gp->Player = ObjectRef(bus);
        gp->BuldingL3 = obj("BuldingL3", true);
        gp->BuldingL32 = obj("BuldingL32", true);
        gp->L7Obj = obj("L7Obj", true);
        gp->L7Cam1 = obj("L7Cam1", false);
        gp->L7Cam2 = obj("L7Cam2", false);
        gp->Bus1 = obj("Bus1", true);
        gp->Bus2 = obj("Bus2", true);
        gp->Pic = obj("Pic", true);
        gp->Loading = obj("Loading", false);
        gp->Rain = obj("Rain", false);
        gp->completeTextcash = w.addComponent<Label>(make("CashText"));
        gp->LevelNo = w.addComponent<Label>(make("LevelText"));
        gp->player = stops;
        gp->SensitivitySlider = w.addComponent<Slider>(make("SensitivitySlider"));
        gp->MusicSlider = w.addComponent<Slider>(make("MusicSlider"));
        gp->SoundSlider = w.addComponent<Slider>(make("SoundSlider"));
        gp->Sound = w.addComponent<AudioSource>(make("Sound"));

        stops->Manager = gp;
        stops->controls = obj("controls", true);
        // The first arrows of each stop shown, the second ones hidden.
        wireStops(*stops, bus, gp->rcc_cam, [](int i) { return i % 2 == 0; });

        city = CityScene{gp, stops, bus, body, vehicle};
    }
};

}  // namespace kb::game::test
