#pragma once
// Components live on objects. A behaviour is a component with an enabled flag and the game's hooks.
#include <string>

#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/time/sequence.hpp"

namespace kb {

struct TypeInfo;

class Component : public Entity {
public:
    Object* object() const { return object_; }
    ObjectRef objectRef() const { return ObjectRef(object_); }
    World* world() const { return object_ ? object_->world() : nullptr; }
    // The registered script or component type, once the world knows it.
    const TypeInfo* type() const { return type_; }
    std::string typeName() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }

    // Engine-side hooks (systems use these to register and unregister).
    virtual void onCreated() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    // `print` in automation shows a script's plain fields; an engine component that has more to show
    // (label text, slider value, ...) is also an `Inspectable` (shown_state.hpp).

private:
    friend class World;
    friend class Object;
    Object* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool effective_ = false;  // last state reported through onEnable / onDisable
};

// co_await watch(self): the timed sequence ends, at the wait it is in, once `self` is destroyed (and at
// once if it already is), so no later step works through a handle to nothing. It ends the whole
// sequence that was started, any that awaits this one included.
template <class T>
GuardAwaiter watch(Ref<T> r) {
    return endIfGone([r] { return static_cast<bool>(r); });
}

class Behaviour : public Component {
public:
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onTriggerBegin(Object& /*other*/) {}
    virtual void onTriggerStay(Object& /*other*/) {}
    virtual void onTriggerEnd(Object& /*other*/) {}
    virtual void onApplicationPause(bool /*paused*/) {}

    // Timed sequences owned by this behaviour.
    void startSequence(Sequence seq);
    void stopAllSequences();
    // Calls one of this behaviour's bound operations by name after s scaled seconds.
    void invoke(const std::string& operation, double seconds);
    void cancelInvoke(const std::string& operation);
    bool isInvoking(const std::string& operation) const;

    bool started() const { return started_; }

private:
    friend class World;
    bool started_ = false;
};

}  // namespace kb
