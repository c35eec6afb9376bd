/*
 * Tests place colliders with box(), turn some into bodies with body(), attach listeners, then step
 * the world and compare. Listeners made by listen() on one PhysicsWorld share one vector, so tests
 * can check event order across receivers.
 */
#pragma once
// A fresh world with a fixed frame step of 1/60 s, helpers to build bodies and colliders, and a
// behaviour that writes down every trigger event it receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/physics/physics.hpp"

namespace kb::test {

// Writes "<receiver> begin|stay|end <other> @<frame>".
class TriggerLog : public Behaviour {
public:
    std::vector<std::string>* out = nullptr;
    void onTriggerBegin(Object& other) override { write("begin", other); }
    void onTriggerStay(Object& other) override { write("stay", other); }
    void onTriggerEnd(Object& other) override { write("end", other); }

private:
    void write(const char* what, Object& other) {
        // With no target set, events are dropped.
        if (out)
            out->push_back(object()->name() + " " + what + " " + other.name() + " @" +
                           std::to_string(world()->clock().frame()));
    }
};

class PhysicsWorld {
public:
    PhysicsWorld() { w.clock().setFixedFrameStep(1.0 / 60); }

    // pos is local to the parent if there is one, else in world space. With no RigidBody on it or
    // above it, the box is a static collider.
    Object* box(const std::string& name, glm::vec3 pos, glm::vec3 size, bool trigger = false,
                Object* parent = nullptr) {
        Object* o = w.createObject(name, parent);
        if (parent)
            o->setLocalPosition(pos);
        else
            o->setPosition(pos);
        auto* c = w.addComponent<BoxCollider>(o);
        c->setSize(size);
        c->setTrigger(trigger);
        return o;
    }
    RigidBody* body(Object* o, BodyKind kind, bool gravity = true) {
        auto* b = w.addComponent<RigidBody>(o);
        b->setKind(kind);
        b->setUseGravity(gravity);
        return b;
    }
    TriggerLog* listen(Object* o) {
        auto* l = w.addComponent<TriggerLog>(o);
        // Points into this PhysicsWorld, so it must not be copied or moved afterwards.
        l->out = &log;
        return l;
    }
    void run(int frames) {
        // Time comes from the fixed step, not the 0: run(120) is two seconds at time scale 1.
        for (int i = 0; i < frames; ++i) w.frame(0);
    }

    World w;
    std::vector<std::string> log;
};

}  // namespace kb::test
