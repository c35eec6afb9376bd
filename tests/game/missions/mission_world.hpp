#pragma once
// A mission scene built in code, the way the scene files wire it, for the tests of both campaigns: the
// world with the objects that survive scene loads (the ads manager and the music), and what the tests
// watch with. Scene loads go through a builder that rebuilds the campaign's scene for its index and an
// empty scene for any other, so tests see every load and the scene it brings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>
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
inline constexpr int kSnowScene = 4;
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

inline void PrintTo(const Timeline::Change& c, std::ostream* os) {
    *os << c.name << "=" << c.value << "@" << c.frame;
}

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

inline std::string number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Watches everything a stop sequence of either campaign may touch: a change anywhere else is a fault too.
template <class Stops>
void watchStopHandler(Timeline& t, Stops& s, Object* bus, RigidBody* body, World* w, ObjectRef levelPassed) {
    t.watch("controls", [&s] { return activeOf(s.controls); });
    t.watch("drag", [body] { return number(body->drag()); });
    t.watch("timeScale", [w] { return number(w->clock().timeScale()); });
    t.watch("Rcccam", [&s] { return activeOf(s.Rcccam); });
    t.watch("PlayerCam", [&s] { return activeOf(s.PlayerCam); });
    t.watch("PlayerCam.back", [&s] { return flagOf(s.PlayerCam, "back"); });
    t.watch("Door.open", [&s] { return s.Door->getBool("open") ? "true" : "false"; });
    t.watch("Door.close", [&s] { return s.Door->getBool("close") ? "true" : "false"; });
    t.watch("DoorSound", [&s] { return playOf(s.DoorSound); });
    t.watch("Level_passed", [levelPassed] { return activeOf(levelPassed); });
    for (int k = 1; k <= 10; ++k) {
        t.watch("bus@Pik" + std::to_string(k),
                [&s, bus, k] { return samePlace(*bus, *s.PikingPos[k - 1].get()) ? "placed" : "away"; });
        t.watch("bus@Drop" + std::to_string(k),
                [&s, bus, k] { return samePlace(*bus, *s.Drop_pos[k - 1].get()) ? "placed" : "away"; });
        for (std::size_t i = 0; i < s.walkers(k).size(); ++i) {
            std::string name = "L" + std::to_string(k) + "Char[" + std::to_string(i) + "]";
            ObjectRef walker = s.walkers(k)[i];
            t.watch(name, [walker] { return activeOf(walker); });
            t.watch(name + ".walk", [walker] { return flagOf(walker, "walk"); });
            t.watch(name + ".follower", [walker] {
                Object* o = walker.get();
                return o ? (o->getComponent<PathFollower>()->enabled() ? "on" : "off") : "gone";
            });
        }
    }
    for (int i = 0; i < 20; ++i) {
        t.watch("Parking[" + std::to_string(i) + "]", [&s, i] { return activeOf(s.Parking[i]); });
        t.watch("Arrows[" + std::to_string(i) + "]", [&s, i] { return activeOf(s.Arrows[i]); });
    }
    for (int i = 0; i < 26; ++i)
        t.watch("DropChar[" + std::to_string(i) + "]", [&s, i] { return activeOf(s.DropChar[i]); });
}

// A stop's moments as its campaign's table gives them, for the changes its sequence must make.
struct PickUpMoments {
    int stop;
    bool halfSpeedFrame;
    float drag;
    double arrive;
    int walkers;
    double last;
    double splitClose;     // from "close" to "back"; 0: together
    bool firstArrowShown;  // the scene shows arrow 2k-2 before the pick-up
};

// The changes of a pick-up whose contact was in frame f0, with the moment control comes back (in
// seconds from the contact, the half-speed frame aside).
inline std::pair<Changes, double> pickUpChanges(const PickUpMoments& m, std::uint64_t f0) {
    const int k = m.stop;
    const int h = m.halfSpeedFrame ? 1 : 0;
    auto at = [&](double s, int extra) { return f0 + framesOf(s, extra); };
    auto idx = [](const std::string& field, int i) { return field + "[" + std::to_string(i) + "]"; };
    Changes c;
    auto add = [&](const std::string& name, const std::string& value, std::uint64_t frame) {
        c.push_back({name, value, frame});
    };
    const std::string walker = "L" + std::to_string(k) + "Char";
    add("controls", "hidden", at(0, 0));
    add("drag", number(m.drag), at(0, 0));
    if (h) {
        add("timeScale", "0.5", at(0, 0));
        add("timeScale", "1", at(0, 1));
    }
    add(idx("Parking", 2 * k - 2), "hidden", at(0, h));
    add(idx("Parking", 2 * k - 1), "shown", at(0, h));
    if (m.firstArrowShown) add(idx("Arrows", 2 * k - 2), "hidden", at(0, h));
    add(idx("Arrows", 2 * k - 1), "shown", at(0, h));
    add("bus@Pik" + std::to_string(k), "placed", at(0, h));
    add("Rcccam", "hidden", at(0, h));
    add("PlayerCam", "shown", at(0, h));
    add("DoorSound", "play", at(m.arrive, h));
    add("Door.open", "true", at(m.arrive, h));
    for (int i = 0; i < m.walkers; ++i) {
        add(idx(walker, i) + ".walk", "true", at(m.arrive + 2 + 2 * i, h));
        add(idx(walker, i) + ".follower", "on", at(m.arrive + 2 + 2 * i, h));
    }
    const double close = m.arrive + 2 + 2 * (m.walkers - 1) + m.last;
    add("Door.close", "true", at(close, h));
    add("DoorSound", "play", at(close, h));
    add("PlayerCam.back", "true", at(close + m.splitClose, h));
    const double end = close + m.splitClose + 6;
    add("drag", "0", at(end, h));
    for (int i = 0; i < m.walkers; ++i) add(idx(walker, i), "hidden", at(end, h));
    add("PlayerCam", "hidden", at(end, h));
    add("Rcccam", "shown", at(end, h));
    add("controls", "shown", at(end, h));
    sortChanges(c);
    return {c, end};
}

struct DropOffMoments {
    int stop;
    bool halfSpeedFrame;
    float drag;
    std::vector<std::vector<int>> figures;  // DropChar entries shown together, group after group
    double first;                           // from the contact to the first group
    double gap;                             // between groups
    double end;                             // from the last group to the level-complete sequence
};

// The changes of a drop-off whose contact was in frame f0, the level-complete panel 4 s after its
// sequence starts included, with the moment that sequence starts (as pickUpChanges).
inline std::pair<Changes, double> dropOffChanges(const DropOffMoments& m, std::uint64_t f0) {
    const int k = m.stop;
    const int h = m.halfSpeedFrame ? 1 : 0;
    auto at = [&](double s, int extra) { return f0 + framesOf(s, extra); };
    Changes c;
    auto add = [&](const std::string& name, const std::string& value, std::uint64_t frame) {
        c.push_back({name, value, frame});
    };
    add("controls", "hidden", at(0, 0));
    add("drag", number(m.drag), at(0, 0));
    if (h) {
        add("timeScale", "0.5", at(0, 0));
        add("timeScale", "1", at(0, 1));
    }
    add("Parking[" + std::to_string(2 * k - 1) + "]", "hidden", at(0, h));
    add("bus@Drop" + std::to_string(k), "placed", at(0, h));
    add("Rcccam", "hidden", at(0, h));
    add("PlayerCam", "shown", at(0, h));
    add("DoorSound", "play", at(6, h));
    add("Door.close", "false", at(6, h));
    double moment = m.first;
    for (std::size_t g = 0; g < m.figures.size(); ++g) {
        for (int e : m.figures[g]) add("DropChar[" + std::to_string(e) + "]", "shown", at(moment, h));
        moment += g + 1 < m.figures.size() ? m.gap : m.end;
    }
    add("Level_passed", "shown", at(moment + 4, h));
    sortChanges(c);
    return {c, moment};
}

// A mission scene's world: the scene list, the assets the missions use and the objects the start scene
// leaves behind. A campaign's world builds its own scene at `sceneIndex`.
class MissionWorld {
public:
    explicit MissionWorld(int sceneIndex) : sceneIndex_(sceneIndex) {
        registerGameTypes();
        w.clock().setFixedFrameStep(1.0 / 60);
        w.setSceneList({"Start", "MainMenu", "Level_selection", "GamePlay", "Snow"});
        w.setSceneBuilder([this](World& world, int index) {
            loads.emplace_back(index, world.clock().frame());
            world.beginBuild(index);
            if (index == sceneIndex_) build(world);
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
    }
    virtual ~MissionWorld() = default;
    MissionWorld(const MissionWorld&) = delete;
    MissionWorld& operator=(const MissionWorld&) = delete;

    // Loads the campaign's scene and runs its first frame.
    void open() {
        w.loadSceneNow(sceneIndex_);
        frames(1);
    }
    // Frames of 1/60 s of real time: the game's own fixed frame step (the snow skip's) replaces it.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            w.frame(1.0 / 60);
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
    PrefsStore store;  // in memory: the scene is built many times over
    kb::test::PrefsGuard storeInUse{store};
    World w;
    std::size_t cursor = 0;
    std::vector<std::pair<int, std::uint64_t>> loads;  // scene index and the frame that loaded it
    std::function<void(World&, int)> beforeCommit;     // lets a test add to a scene being built
    Timeline* timeline = nullptr;                      // sampled after every frame when set
    Material* material1 = nullptr;
    Material* material2 = nullptr;
    std::vector<Texture*> liveries;
    AudioClip* doorClip = nullptr;
    AudioClip* musicClip = nullptr;
    AudioSource* music = nullptr;

protected:
    virtual void build(World&) = 0;

    // The stop handler's marks, markers, arrows, walkers, figures, cameras and door, the same in both
    // campaigns' scenes: pick-up markers shown, drop-off markers hidden, arrow i shown when `arrowShown`.
    template <class Stops, class ArrowShown>
    void wireStops(Stops& stops, Object* bus, const ObjectRef& vehicleCamera, ArrowShown arrowShown) {
        for (int k = 1; k <= 10; ++k) {
            stops.PikingPos.push_back(mark("Pik" + std::to_string(k), {100.0f * k, 0, 0}, 15.0f * k));
            stops.Drop_pos.push_back(mark("Drop" + std::to_string(k), {100.0f * k, 0, 50}, -15.0f * k));
        }
        for (int i = 0; i < 20; ++i) {
            stops.Parking.emplace_back(make("Parking" + std::to_string(i), i % 2 == 0));
            stops.Arrows.emplace_back(make("Arrow" + std::to_string(i), arrowShown(i)));
        }
        std::vector<ObjectRef>* walkerLists[10] = {&stops.L1Char, &stops.L2Char, &stops.L3Char, &stops.L4Char,
                                                   &stops.L5Char, &stops.L6Char, &stops.L7Char, &stops.L8Char,
                                                   &stops.L9Char, &stops.L10Char};
        for (int k = 1; k <= 10; ++k) {
            for (int i = 0; i < kWalkerCounts[k - 1]; ++i) {
                Object* walker = make("Walker" + std::to_string(k) + "_" + std::to_string(i));
                walker->setTag("Men" + std::to_string(i));
                w.addComponent<Animator>(walker);
                w.addComponent<PathFollower>(walker)->setEnabled(false);
                walkerLists[k - 1]->emplace_back(walker);
            }
        }
        for (int i = 0; i < 26; ++i) stops.DropChar.emplace_back(make("Figure" + std::to_string(i), false));
        stops.Rcccam = vehicleCamera;
        Object* stopCam = make("PlayerCam", false);
        w.addComponent<Animator>(stopCam);
        stops.PlayerCam = ObjectRef(stopCam);
        Object* door = make("Door", true, bus);
        stops.Door = w.addComponent<Animator>(door);
        stops.DoorSound = w.addComponent<AudioSource>(door);
        stops.DoorSound->setClip(doorClip);
    }

    int sceneIndex_;
};

// Info lines (the ads calls) with the frame that wrote them.
using Calls = std::vector<std::pair<std::string, std::uint64_t>>;

inline Calls runLogged(MissionWorld& cw, int frames) {
    Calls out;
    for (int i = 0; i < frames; ++i) {
        cw.frames(1);
        for (const std::string& line : cw.takeLog(LogLevel::Info)) out.emplace_back(line, cw.frame());
    }
    return out;
}

// A quiet log and a fresh level handoff and ads manager for a test that builds no CityWorld.
struct GlobalsGuard {
    GlobalsGuard() { registerGameTypes(); }

    kb::test::QuietLog quietLog;
    kb::test::GameStateGuard gameState;
};

}  // namespace kb::game::test
