#pragma once
// The animation system, apart from the animators it plays so that they need not know the world.
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"

namespace kb {

// Plays every enabled animator's motions once a frame on scaled game time.
class AnimSystem : public System {
public:
    explicit AnimSystem(World& world) : world_(world) {}
    ~AnimSystem() override;
    SystemPhase phase() const override { return SystemPhase::Animation; }
    void lateFrame() override;
    void add(Animator& a);
    void remove(Animator& a);

private:
    World& world_;
    std::vector<Animator*> animators_;
};

}  // namespace kb
