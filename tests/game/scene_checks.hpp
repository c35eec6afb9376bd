#pragma once
// What the mission scenes' data tests check alike in both campaigns: the counts of the arrays their
// scripts rely on, the walkers' parts and the stop markers' trigger volumes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "packages/paths/path_follower.hpp"

namespace kb::game::test {

// A script's array field and the number of entries the scene must give it, none of them empty.
struct RefArray {
    const char* field;
    const std::vector<ObjectRef>& refs;
    std::size_t count;
};

inline void expectCounts(const std::vector<RefArray>& arrays) {
    for (const RefArray& a : arrays) {
        SCOPED_TRACE(a.field);
        ASSERT_EQ(a.refs.size(), a.count);
        for (const ObjectRef& r : a.refs) EXPECT_TRUE(r) << "an empty entry";
    }
}

// A stop's walkers, `count` of them: tagged "Men0", "Men1"... in order, each waiting with its path
// follower off, a "walk" animation, and a kinematic capsule for the boarding trigger to meet.
inline void expectWalkers(const std::vector<ObjectRef>& walkers, int count) {
    ASSERT_EQ(walkers.size(), static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < walkers.size(); ++i) {
        Object* w = walkers[i].get();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->tag(), "Men" + std::to_string(i)) << w->path();
        auto* follower = w->getComponent<PathFollower>();
        ASSERT_NE(follower, nullptr) << w->path();
        EXPECT_FALSE(follower->enabled()) << w->path();
        EXPECT_FALSE(follower->points.empty()) << w->path();
        EXPECT_TRUE(w->getComponent<Animator>()->hasFlag("walk")) << w->path();
        EXPECT_NE(w->getComponent<CapsuleCollider>(), nullptr) << w->path();
        EXPECT_EQ(w->getComponent<RigidBody>()->kind(), BodyKind::Kinematic) << w->path();
    }
}

// A stop marker carries the trigger volume the bus drives into.
inline void expectTrigger(const Object& marker) {
    auto* box = marker.getComponent<BoxCollider>();
    ASSERT_NE(box, nullptr) << marker.path();
    EXPECT_TRUE(box->isTrigger()) << marker.path();
}

}  // namespace kb::game::test
