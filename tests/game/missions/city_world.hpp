#pragma once
// A city mission built in code, the way the GamePlay scene wires it: the controller, the bus with its
// stop handler, every level object, stop mark, walker and figure, and the two objects that survive scene
// loads (the ads manager and the music). Scene loads go through a builder that rebuilds the city for
// "GamePlay" and an empty scene for any other index, so tests see every load and the scene it brings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/material.hpp"
#include "engine/ui/widgets.hpp"
#include "game/ads/ads_manager.hpp"
#include "game/missions/gameplay003.hpp"
#include "game/missions/player003.hpp"
#include "game/missions/register.hpp"
#include "game/missions/rotate.hpp"
#include "game/state/level_selection.hpp"
#include "game/state/music.hpp"
#include "packages/paths/path_follower.hpp"
#include "packages/vehicle/vehicle_controller.hpp"
#include "tests/support/engine_guards.hpp"
#include "tests/support/game_guards.hpp"
#include "tests/support/sdk_lines.hpp"

namespace kb::game::test {

inline constexpr int kMainMenu = 1;
inline constexpr int kGamePlay = 3;
inline constexpr int kWalkerCounts[10] = {3, 3, 2, 4, 3, 4, 3, 4, 3, 5};

// Frames of 1/60 s in `seconds`, plus whole frames.
inline std::uint64_t framesOf(double seconds, int extraFrames = 0) {
    return static_cast<std::uint64_t>(std::llround(seconds * 60)) + extraFrames;
}

// Records, after every sample, which watched values changed and at which frame.
class Timeline {
public:
    struct Change {
        std::string name;
        std::string value;
        std::uint64_t frame;
        bool operator==(const Change&) const = default;
    };

    void watch(std::string name, std::function<std::string()> probe) {
        probes_.emplace_back(std::move(name), std::move(probe));
        last_.push_back(probes_.back().second());
    }
    void sample(std::uint64_t frame) {
        for (std::size_t i = 0; i < probes_.size(); ++i) {
            std::string now = probes_[i].second();
            if (now == last_[i]) continue;
            last_[i] = now;
            // An empty value ends a one-frame event (a sound played); only the event itself counts.
            if (!now.empty()) changes.push_back({probes_[i].first, now, frame});
        }
    }
    // The frames at which `name` took `value`.
    std::vector<std::uint64_t> when(const std::string& name, const std::string& value) const {
        std::vector<std::uint64_t> out;
        for (const Change& c : changes)
            if (c.name == name && c.value == value) out.push_back(c.frame);
        return out;
    }

    std::vector<Change> changes;

private:
    std::vector<std::pair<std::string, std::function<std::string()>>> probes_;
    std::vector<std::string> last_;
};

using Changes = std::vector<Timeline::Change>;

// Changes in frame order, and by name and value within a frame, so two timelines compare as sets.
inline void sortChanges(Changes& c) {
    std::sort(c.begin(), c.end(), [](const auto& a, const auto& b) {
        return std::tie(a.frame, a.name, a.value) < std::tie(b.frame, b.name, b.value);
    });
}

inline std::string activeOf(const ObjectRef& o) {
    if (!o.wasSet()) return "unset";
    Object* obj = o.get();
    return obj ? (obj->activeSelf() ? "shown" : "hidden") : "gone";
}
inline std::string flagOf(const ObjectRef& o, const char* flag) {
    Object* obj = o.get();
    Animator* a = obj ? obj->getComponent<Animator>() : nullptr;
    return a ? (a->getBool(flag) ? "true" : "false") : "none";
}
// "play" in the frame an audio source was started, empty otherwise.
inline std::string playOf(const Ref<AudioSource>& s) {
    AudioSource* a = s.get();
    return a && a->isPlaying() && a->playedSeconds() == 0 ? "play" : "";
}

inline bool samePlace(const Object& a, const Object& b) {
    return glm::length(a.position() - b.position()) < 1e-4f &&
           std::abs(glm::dot(a.rotation(), b.rotation())) > 1 - 1e-5f;
}

// Everything the city scene holds, as pointers into the scene built last.
struct CityScene {
    Gameplay003* gp = nullptr;
    Player003* stops = nullptr;
    Object* bus = nullptr;
    RigidBody* body = nullptr;
    VehicleController* vehicle = nullptr;
};

class CityWorld {
public:
    // Builds the city for `level` (the selected city level number) and starts it unless told not to.
    explicit CityWorld(int level = 5, bool startNow = true) {
        registerGameTypes();
        Level_Selection::LevelNO = level;
        w.clock().setFixedFrameStep(1.0 / 60);
        w.setSceneList({"Start", "MainMenu", "Level_selection", "GamePlay", "Snow"});
        w.setSceneBuilder([this](World& world, int index) {
            loads.emplace_back(index, world.clock().frame());
            world.beginBuild(index);
            if (index == kGamePlay) buildCity(world);
            if (beforeCommit) beforeCommit(world, index);
            world.commitBuild();
            return true;
        });

        material1 = &w.addAsset<Material>("BusBody");
        material2 = &w.addAsset<Material>("BusWindows");
        for (int i = 0; i < 7; ++i) liveries.push_back(&w.addAsset<Texture>("Livery" + std::to_string(i)));
        doorClip = &w.addAsset<AudioClip>("door");
        doorClip->setDuration(0.5);
        musicClip = &w.addAsset<AudioClip>("music");

        // The objects the start scene leaves behind.
        Object* adsObject = w.createObject("AdsManager");
        w.addComponent<AdsManager>(adsObject);
        w.markPersistent(adsObject);
        Object* musicObject = w.createObject("Music");
        musicObject->setTag("audio");
        music = w.addComponent<AudioSource>(musicObject);
        music->setClip(musicClip);
        music->setLoop(true);
        w.markPersistent(musicObject);
        music->play();

        cursor = Log::total();
        if (startNow) {
            w.loadSceneNow(kGamePlay);
            frames(1);
        }
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            w.frame(0);
            if (timeline) timeline->sample(w.clock().frame());
        }
    }
    std::uint64_t frame() const { return w.clock().frame(); }

    // Log lines since the last call, of one level.
    std::vector<std::string> takeLog(LogLevel level) {
        std::vector<std::string> out;
        for (const LogLine& l : Log::takeSince(cursor))
            if (l.level == level && !kb::test::sdkLogLine(l.text)) out.push_back(l.text);
        return out;
    }

    Object* make(const std::string& name, bool active = true, Object* parent = nullptr) {
        Object* o = w.createObject(name, parent);
        o->setActive(active);
        return o;
    }
    ObjectRef mark(const std::string& name, glm::vec3 at, float yawDegrees) {
        Object* o = make(name);
        o->setPosition(at);
        o->setEulerAngles({0, yawDegrees, 0});
        return ObjectRef(o);
    }
    // The stop's trigger, as the scene tags it.
    Object& stopTrigger(const std::string& tag) {
        Object* o = w.createObject("Trigger " + tag);
        o->setTag(tag);
        return *o;
    }

    // The guards come first, so they put the process-wide state back after the world has gone.
    kb::test::QuietLog quietLog;
    kb::test::GameStateGuard gameState;
    PrefsStore store;  // in memory: the city is built many times over
    kb::test::PrefsGuard storeInUse{store};
    World w;
    std::size_t cursor = 0;
    std::vector<std::pair<int, std::uint64_t>> loads;  // scene index and the frame that loaded it
    std::function<void(World&, int)> beforeCommit;     // lets a test add to a scene being built
    Timeline* timeline = nullptr;                      // sampled after every frame when set
    CityScene city;
    Material* material1 = nullptr;
    Material* material2 = nullptr;
    std::vector<Texture*> liveries;
    AudioClip* doorClip = nullptr;
    AudioClip* musicClip = nullptr;
    AudioSource* music = nullptr;

private:
    void buildCity(World&) {
        Object* controller = make("Controller");
        auto* gp = w.addComponent<Gameplay003>(controller);
        Object* bus = make("Bus");
        bus->setTag("Player");
        bus->setPosition({500, 0, 500});
        auto* body = w.addComponent<RigidBody>(bus);
        body->setKind(BodyKind::Kinematic);
        auto* vehicle = w.addComponent<VehicleController>(bus);
        VehicleController::setSteeringSensitivity(0.7f);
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
        for (int k = 1; k <= 10; ++k) {
            stops->PikingPos.push_back(mark("Pik" + std::to_string(k), {100.0f * k, 0, 0}, 15.0f * k));
            stops->Drop_pos.push_back(mark("Drop" + std::to_string(k), {100.0f * k, 0, 50}, -15.0f * k));
        }
        // Pick-up markers and the first arrow of each stop shown, drop-off markers and second arrows hidden.
        for (int i = 0; i < 20; ++i) {
            stops->Parking.emplace_back(make("Parking" + std::to_string(i), i % 2 == 0));
            stops->Arrows.emplace_back(make("Arrow" + std::to_string(i), i % 2 == 0));
        }
        std::vector<ObjectRef>* walkerLists[10] = {
            &stops->L1Char, &stops->L2Char, &stops->L3Char, &stops->L4Char, &stops->L5Char,
            &stops->L6Char, &stops->L7Char, &stops->L8Char, &stops->L9Char, &stops->L10Char};
        for (int k = 1; k <= 10; ++k) {
            auto& walkers = *walkerLists[k - 1];
            for (int i = 0; i < kWalkerCounts[k - 1]; ++i) {
                Object* walker = make("Walker" + std::to_string(k) + "_" + std::to_string(i));
                walker->setTag("Men" + std::to_string(i));
                w.addComponent<Animator>(walker);
                w.addComponent<PathFollower>(walker)->setEnabled(false);
                walkers.emplace_back(walker);
            }
        }
        for (int i = 0; i < 26; ++i) stops->DropChar.emplace_back(make("Figure" + std::to_string(i), false));
        stops->Rcccam = gp->rcc_cam;
        Object* stopCam = make("PlayerCam", false);
        w.addComponent<Animator>(stopCam);
        stops->PlayerCam = ObjectRef(stopCam);
        stops->controls = obj("controls", true);
        Object* door = make("Door", true, bus);
        stops->Door = w.addComponent<Animator>(door);
        stops->DoorSound = w.addComponent<AudioSource>(door);
        stops->DoorSound->setClip(doorClip);

        city = CityScene{gp, stops, bus, body, vehicle};
    }
};

// A quiet log and a fresh level handoff and ads manager for a test that builds no CityWorld.
struct GlobalsGuard {
    GlobalsGuard() { registerGameTypes(); }

    kb::test::QuietLog quietLog;
    kb::test::GameStateGuard gameState;
};

}  // namespace kb::game::test
