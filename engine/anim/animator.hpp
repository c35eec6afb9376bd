#pragma once
// An animation controller's named boolean flags ("open", "wave"), which scripts set to pick a clip,
// and the simple motions those flags play on the object or its children: a door that swings open, a
// camera that pulls back, a walker's bobbing walk. Motions run on scaled game time, so they stand
// still while the game is paused.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <string>
#include <vector>

#include "engine/core/meta.hpp"
#include "engine/core/shown_state.hpp"

namespace kb {

// One motion of an animator (scene data: an element of "motions").
//
// A pose motion moves its target from its rest pose (where the scene put it) to `position` and
// `rotation` (local, degrees; either may be left out to keep the rest value) over `seconds` while its
// flag is true, and back when it is false. When several pose motions of one target have their flags
// true, the one whose flag was set true last wins: "open" then "close" ends closed, whatever is left
// true. A motion with neither position nor rotation is the rest pose itself (a "close" that only
// undoes "open").
//
// A looping motion (`cycle` above 0, seconds per cycle) adds a swing to the target while its flag is
// true, fading in and out over `seconds`: `position` is the peak lift, reached twice a cycle (a
// step's bob), `rotation` the peak sway either way, once a cycle. `phase` (a fraction of a cycle) sets a
// loop ahead of the others of its animator: 0.5 swings a leg opposite to the other.
struct AnimMotion {
    std::string flag;
    ObjectRef target;  // "." (the animator's object) when not given
    bool hasPosition = false, hasRotation = false;
    glm::vec3 position{0};
    glm::vec3 rotation{0};  // degrees, applied z, then x, then y
    float seconds = 0.5f;
    float cycle = 0;
    float phase = 0;
};

template <>
struct FieldTraits<AnimMotion, void> {
    static constexpr bool plain = false;
    static const FieldCodec& codec();
};

class AnimSystem;

class Animator : public Component, public Inspectable {
public:
    Animator() = default;
    ~Animator() override;
    static void describe(Describer<Animator>& d);

    // Every flag starts false. Setting a flag the controller does not list creates it.
    void setBool(const std::string& name, bool on);
    bool getBool(const std::string& name) const;
    bool hasFlag(const std::string& name) const;

    nlohmann::json state() const override;  // {"flags": {"open": true, ...}}

    const std::vector<AnimMotion>& motions() const { return motions_; }
    void setMotions(std::vector<AnimMotion> m);
    // Moves the motions' targets on by dt scaled seconds (the animation system calls this each frame).
    void advance(double dt);

    void onEnable() override;
    void onDisable() override;

private:
    friend class AnimSystem;
    // One target's progress: its rest pose, the pose it is moving from and to, and its loops' weights.
    struct Track {
        ObjectRef target;
        glm::vec3 restPos{0}, fromPos{0}, pos{0};
        glm::quat restRot{1, 0, 0, 0}, fromRot{1, 0, 0, 0}, rot{1, 0, 0, 0};
        int goal = -1;  // the winning pose motion, -1 for the rest pose
        float t = 1;    // 0 to 1 from `from` to the goal
        float seconds = 0;
        double clock = 0;               // seconds the loops have run
        std::vector<float> loopWeight;  // per motion, 0 to 1
        std::vector<int> motions;       // the motions that move this target, in order
    };
    int trackOf(Object* target);  // the index of the target's track, made when first seen
    AnimSystem* system_ = nullptr;

    std::vector<std::string> flagNames_;          // the flags the scene's controller knows
    std::map<std::string, bool> values_;          // flags set since, known or not
    std::map<std::string, std::uint64_t> setAt_;  // when each flag was last set true
    std::uint64_t writes_ = 0;
    std::vector<AnimMotion> motions_;
    std::vector<Track> tracks_;
    std::vector<int> motionTrack_;            // per motion, its target's track (-1 not found yet)
    std::vector<char> motionOn_;              // per motion, its flag this frame
    std::vector<std::uint64_t> motionSetAt_;  // per motion, when its flag was last set true
    bool unresolved_ = true;                  // a motion's target is still to be found
    std::uint64_t flagEdits_ = 0, seenFlagEdits_ = ~0ull;
};

// Registers Animator under its scene name; safe to call more than once.
void registerAnimTypes();

}  // namespace kb
