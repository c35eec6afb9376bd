/*
 * Owns objects and components in generation-checked slots and drives them through the frame, from
 * input to scene load. Changes of activity go through activationChanged or componentEnabledChanged
 * to refreshComponents, which calls the created, enable and disable hooks. Destroys and removals
 * are only queued; flushDestroys runs the last hooks and frees the memory. A scene load builds
 * dormant objects beside the old scene, and commitBuild swaps the two. Hooks can change the lists
 * being walked, so the loops that call them work over copies, handles or indices.
 */
#include "engine/core/world.hpp"

#include <algorithm>
#include <unordered_set>

#include "engine/core/frame_times.hpp"
#include "engine/core/meta.hpp"
#include "engine/platform/log.hpp"

namespace kb {

namespace {
World* g_world = nullptr;
}

World* World::current() {
    return g_world;
}

Entity* lookupEntity(RawHandle h) {
    return g_world ? g_world->lookup(h) : nullptr;
}

void warnDeadHandle(const char* typeName) {
    Log::warn(std::string("call through a handle to a destroyed ") + typeName + " ignored");
}

// An entity is alive while its own handle still leads back to it. Releasing a slot bumps its
// generation, so this turns false before the memory goes.
bool Entity::alive() const {
    return !handle_.isNull() && lookupEntity(handle_) == this;
}

// Worlds nest: the newest becomes current and its destructor brings back the one before, so they
// have to be destroyed in the reverse of the order they were made.
World::World() : scheduler_(clock_), frameTimes_(std::make_unique<FrameTimes>()) {
    previous_ = g_world;
    g_world = this;
    slots_.emplace_back();  // index 0 is the null handle
}

World::~World() {
    // Closed first, so threads that still hold the queue cannot hand work to a world that is
    // going.
    queue_->close();
    scheduler_.stopAll();
    running_.clear();
    systemOrder_.clear();
    // Systems go before the slots, so their destructors run while the objects and components still
    // exist.
    systems_.clear();
    slots_.clear();
    g_world = previous_;
}

const char* phaseName(SystemPhase p) {
    switch (p) {
        case SystemPhase::Input:
            return "input";
        case SystemPhase::Services:
            return "services";
        case SystemPhase::Physics:
            return "physics";
        case SystemPhase::Animation:
            return "animation";
        case SystemPhase::Audio:
            return "audio";
        case SystemPhase::Render:
            return "render";
    }
    return "?";
}

void World::addSystem(std::unique_ptr<System> s) {
    // After the others of its phase, so one phase runs in the order its systems were made.
    System* raw = s.get();
    // With Input, Physics, Physics in the list, another Physics system goes in at index 3 and a
    // Services system at index 1.
    auto at = std::upper_bound(running_.begin(), running_.end(), raw->phase(),
                               [](SystemPhase p, const System* x) { return p < x->phase(); });
    running_.insert(at, raw);
    systemOrder_.push_back(std::move(s));
}

// Freed indices are reused, the latest first. Slot 5 at generation 1 gives the handle {5, 1}; its
// release moves it to generation 2, so the next entity there gets {5, 2} and lookup returns null
// for the old handle.
RawHandle World::allocate(std::unique_ptr<Entity> e) {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    RawHandle h{index, s.gen};
    e->handle_ = h;
    s.entity = std::move(e);
    return h;
}

Entity* World::lookup(RawHandle h) const {
    if (h.index == 0 || h.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[h.index];
    return s.gen == h.gen ? s.entity.get() : nullptr;
}

// A child takes scene and persistence from its parent, which overrides the scene chosen from the
// build state: an object made under a persistent parent survives scene loads too.
Object* World::createObject(std::string name, Object* parent) {
    auto o = std::make_unique<Object>(std::move(name));
    Object* raw = o.get();
    raw->world_ = this;
    raw->scene_ = building_ ? buildScene_ : activeScene_;
    allocate(std::move(o));
    ++objectCount_;
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(raw);
        raw->persistent_ = parent->persistent_;
        raw->scene_ = parent->scene_;
    } else {
        rootObjects_.push_back(raw);
    }
    if (building_) {
        // During a build the object is only listed. Its activity is not worked out yet, so its
        // components' hooks wait for commitBuild.
        raw->dormant_ = true;
        dormant_.push_back(raw);
    } else {
        raw->refreshActive(parent ? parent->activeInHierarchy() : true);
    }
    return raw;
}

// Owner and type are filled in before a hook can run. For an enabled component on an active
// object, onCreated and onEnable run inside this call, so fields the caller sets on the result
// come after them. On a dormant object both wait for the commit.
Component* World::addComponent(Object* o, std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->object_ = o;
    if (!raw->type_) raw->type_ = TypeRegistry::get().find(std::type_index(typeid(*raw)));
    allocate(std::move(c));
    o->components_.push_back(raw);
    allComponents_.push_back(raw);
    if (auto* b = dynamic_cast<Behaviour*>(raw)) behaviours_.push_back(b);
    if (!o->dormant_) refreshComponents(o);
    return raw;
}

// Brings each component's effective state in line with its enabled flag, the object's activity and
// pending destruction. onCreated waits until the component is first due to be effective, so a
// component of an object that was never active has had no hooks.
void World::refreshComponents(Object* o) {
    // Snapshot: hooks may add or remove components.
    std::vector<Component*> comps = o->components_;
    for (Component* c : comps) {
        if (!c->alive()) continue;
        bool on = c->enabled_ && o->activeInHierarchy_ && !o->pendingDestroy_;
        if (on && !c->created_) {
            c->created_ = true;
            c->onCreated();
        }
        if (on != c->effective_ && c->alive()) {
            // Stored before the hook, so a nested refresh from inside it sees the new state and
            // does not call the same hook again.
            c->effective_ = on;
            if (on)
                c->onEnable();
            else
                c->onDisable();
        }
    }
}

void World::activationChanged(Object* o) {
    bool parentActive = o->parent_ ? o->parent_->activeInHierarchy_ : true;
    if (o->dormant_) return;
    // Collect the subtree first so hooks that change the hierarchy cannot break the walk.
    o->refreshActive(parentActive);
    // The vector grows while it is walked, which puts parents ahead of their children.
    std::vector<Object*> subtree{o};
    for (std::size_t i = 0; i < subtree.size(); ++i)
        for (Object* c : subtree[i]->children_) subtree.push_back(c);
    // Handles instead of pointers: if an object is gone by the time its turn comes, lookup gives
    // null and it is skipped.
    std::vector<RawHandle> handles;
    for (Object* s : subtree) handles.push_back(s->handle());
    for (RawHandle h : handles)
        if (auto* s = dynamic_cast<Object*>(lookup(h))) refreshComponents(s);
}

// A component with no object yet, or on a dormant one, just keeps its flag; addComponent or
// commitBuild applies it later.
void World::componentEnabledChanged(Component* c) {
    if (c->object_ && !c->object_->dormant_) refreshComponents(c->object_);
}

void World::adopt(Object* o) {
    o->refreshActive(o->parent_ ? o->parent_->activeInHierarchy_ : true);
}

// World position and rotation are read before the links change, as afterwards they would be worked
// out through the new parent. keepWorld restores those two and leaves the local scale alone;
// without it the local transform stays and is taken relative to the new parent. A null parent
// makes the child a root.
void World::setParent(Object* child, Object* parent, bool keepWorld) {
    glm::vec3 p = child->position();
    glm::quat r = child->rotation();
    if (child->parent_) {
        auto& sib = child->parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), child), sib.end());
    } else {
        rootObjects_.erase(std::remove(rootObjects_.begin(), rootObjects_.end(), child), rootObjects_.end());
    }
    child->parent_ = parent;
    if (parent)
        parent->children_.push_back(child);
    else
        rootObjects_.push_back(child);
    if (keepWorld) {
        child->setPosition(p);
        child->setRotation(r);
    }
    child->touchTransform();
    // The new parent may differ in activity from the old one, so the child's effective state can
    // change although its own flag did not.
    activationChanged(child);
}

// Starts from the root even when called on a deep child, because unloadScene decides root by root
// which trees to destroy.
void World::markPersistent(Object* o) {
    Object* root = o;
    while (root->parent_) root = root->parent_;
    std::vector<Object*> stack{root};
    while (!stack.empty()) {
        Object* x = stack.back();
        stack.pop_back();
        x->persistent_ = true;
        x->scene_ = -1;
        for (Object* c : x->children_) stack.push_back(c);
    }
}

// Marks and queues, a parent ahead of its children. A marked object drops out of roots and tag
// searches at once, while its hooks and memory wait for flushDestroys. The early return keeps an
// object from being queued twice, which would release its slot twice.
void World::markDestroy(Object* o) {
    if (o->pendingDestroy_) return;
    o->pendingDestroy_ = true;
    pendingDestroy_.push_back(o);
    for (Object* c : o->children_) markDestroy(c);
}

void World::destroy(Object* o) {
    if (o && o->alive()) markDestroy(o);
}

void World::removeComponent(Component* c) {
    if (c && c->alive()) pendingRemove_.push_back(c);
}

// Repeats until both queues are empty, because onDisable and onDestroy may queue more. Each pass
// does the single component removals, then the doomed objects in steps: disable hooks for the
// whole set, destroy hooks for the whole set, unlinking and slot release, and last the memory. The
// order matters, since hooks of one doomed object may still reach another.
void World::flushDestroys() {
    // Frees a component's slot; the entity itself goes to `graveyard` when given, so that a batch can
    // leave the world's lists in one pass before any of its memory is reused.
    auto release = [this](Component* c, std::vector<std::unique_ptr<Entity>>* graveyard) {
        // Sequences and delayed calls are filed under the component's handle key; left in place,
        // they would outlast their owner.
        scheduler_.stopOwner(c->handle().key());
        scheduler_.cancelOwnerInvokes(c->handle().key());
        Slot& s = slots_[c->handle().index];
        ++s.gen;
        free_.push_back(c->handle().index);
        if (graveyard)
            graveyard->push_back(std::move(s.entity));
        else
            s.entity.reset();
    };
    // A component removed on its own: its hooks, then it leaves its object and the world's lists.
    auto removeComp = [this, &release](Component* c) {
        if (c->effective_) {
            c->effective_ = false;
            c->onDisable();
        }
        if (c->created_) {
            c->created_ = false;
            c->onDestroy();
        }
        auto& oc = c->object_->components_;
        oc.erase(std::remove(oc.begin(), oc.end(), c), oc.end());
        allComponents_.erase(std::remove(allComponents_.begin(), allComponents_.end(), c),
                             allComponents_.end());
        // For a component that is not a Behaviour the cast gives null, and replacing null by null
        // changes nothing. Entries are nulled here and dropped together at the end, so the other
        // behaviours keep their indices meanwhile.
        std::replace(behaviours_.begin(), behaviours_.end(),
                     static_cast<Behaviour*>(dynamic_cast<Behaviour*>(c)), static_cast<Behaviour*>(nullptr));
        release(c, nullptr);
    };
    while (!pendingRemove_.empty() || !pendingDestroy_.empty()) {
        // Moved out before the hooks run, so what they queue lands in an empty list for the next
        // pass.
        auto removals = std::move(pendingRemove_);
        pendingRemove_.clear();
        for (Component* c : removals)
            if (c->alive()) removeComp(c);

        auto doomed = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        // Hooks first, while the whole doomed set still exists.
        for (Object* o : doomed) {
            for (Component* c : std::vector<Component*>(o->components_)) {
                if (c->effective_) {
                    c->effective_ = false;
                    c->onDisable();
                }
            }
        }
        for (Object* o : doomed)
            for (Component* c : std::vector<Component*>(o->components_))
                if (c->created_) {
                    c->created_ = false;
                    c->onDestroy();
                }
        // Everything doomed leaves the world's lists in one pass per list: erasing components, roots
        // and dormant objects one at a time made unloading a scene take time in the square of its size.
        std::unordered_set<const Object*> gone;
        std::unordered_set<const Component*> goneComps;
        std::vector<std::unique_ptr<Entity>> graveyard;
        for (Object* o : doomed) {
            for (Component* c : o->components_) {
                if (!c->alive()) continue;
                goneComps.insert(c);
                release(c, &graveyard);
            }
            o->components_.clear();
            // A doomed parent goes together with its child list, so only a surviving parent needs
            // the child taken out.
            if (o->parent_ && !o->parent_->pendingDestroy_) {
                auto& sib = o->parent_->children_;
                sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
            }
            gone.insert(o);
        }
        auto isGone = [&gone](const Object* o) { return gone.count(o) != 0; };
        auto compGone = [&goneComps](const Component* c) { return goneComps.count(c) != 0; };
        if (!goneComps.empty()) {
            std::erase_if(allComponents_, compGone);
            for (Behaviour*& b : behaviours_)
                if (b && compGone(b)) b = nullptr;
        }
        rootObjects_.erase(std::remove_if(rootObjects_.begin(), rootObjects_.end(), isGone),
                           rootObjects_.end());
        dormant_.erase(std::remove_if(dormant_.begin(), dormant_.end(), isGone), dormant_.end());
        // The objects' handles stop resolving here, but the entities only move to the graveyard,
        // so pointers to them stay valid until it is cleared.
        for (Object* o : doomed) {
            Slot& s = slots_[o->handle().index];
            ++s.gen;
            free_.push_back(o->handle().index);
            graveyard.push_back(std::move(s.entity));
            --objectCount_;
        }
        graveyard.clear();
    }
    std::erase(behaviours_, nullptr);
}

// Walks depth first in hierarchy order: children are pushed in reverse so the first is popped
// first. For a root with children A and B, where A has a child A1, the visit goes root, A, A1, B.
// An inactive or doomed object cuts off its whole subtree.
std::vector<Object*> World::findAllWithTag(const std::string& tag) const {
    std::vector<Object*> out;
    std::vector<Object*> stack;
    for (Object* r : roots()) {
        stack.push_back(r);
        while (!stack.empty()) {
            Object* o = stack.back();
            stack.pop_back();
            if (o->pendingDestroy_ || !o->activeInHierarchy_) continue;
            if (o->tag_ == tag) out.push_back(o);
            for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
        }
    }
    return out;
}

Object* World::findWithTag(const std::string& tag) const {
    auto all = findAllWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

// Dormant scene roots are left out, so find and the tag searches do not see a new scene while it
// is being built.
std::vector<Object*> World::roots() const {
    std::vector<Object*> out;
    for (Object* r : rootObjects_)
        if (!r->persistent_ && !r->pendingDestroy_ && !r->dormant_) out.push_back(r);
    for (Object* r : rootObjects_)
        if (r->persistent_ && !r->pendingDestroy_) out.push_back(r);
    return out;
}

// For "Canvas/PausePanel" the first slash is at 6, so "Canvas" is matched among the roots, start
// becomes 7 and "PausePanel" is looked up with findChild. Inactive roots match too. An empty part
// gives null, which covers an empty path and a trailing slash.
Object* World::find(const std::string& path) const {
    std::size_t start = 0;
    Object* cur = nullptr;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty()) return nullptr;
        Object* next = nullptr;
        if (!cur) {
            for (Object* r : roots())
                if (r->name() == part) {
                    next = r;
                    break;
                }
        } else {
            next = cur->findChild(part);
        }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return cur;
}

// Compares the registered type exactly, unlike componentsOf, whose cast also accepts derived
// classes.
std::vector<Component*> World::componentsOfType(const TypeInfo* type) const {
    std::vector<Component*> out;
    for (Component* c : allComponents_)
        if (c->type_ == type && !c->object_->pendingDestroy_) out.push_back(c);
    return out;
}

std::vector<Asset*> World::assets(const std::string& kind) const {
    std::vector<Asset*> out;
    for (const auto& [k, a] : assets_)
        if (a->kind() == kind) out.push_back(a.get());
    return out;
}

Asset* World::asset(const std::string& kind, const std::string& name) const {
    // The same key that addAsset writes: kind and name joined by a colon.
    auto it = assets_.find(kind + ":" + name);
    return it == assets_.end() ? nullptr : it->second.get();
}

// ---- the frame ------------------------------------------------------------------------------------

template <class Fn>
void World::eachBehaviour(Fn fn) {
    // Index loop: hooks may add behaviours (they wait for the next frame) or destroy objects (deferred).
    std::size_t n = behaviours_.size();
    // One added during update gets its start hook in the next frame, just ahead of its first
    // update. The live size is checked as well, in case the list shrinks during a hook.
    for (std::size_t i = 0; i < n && i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (b && b->started_ && b->effective_) fn(*b);
    }
}

// The size is read again each turn, so behaviours added by a start hook are started in this same
// pass. started_ is set before the call and stays set, so disabling and enabling again does not
// repeat start. One that is not effective is passed over and tried again next frame.
void World::runStarts() {
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (b && !b->started_ && b->effective_) {
            b->started_ = true;
            b->start();
        }
    }
}

// Hooks run only on a real change of state. The targets are listed first and held by Ref, so one
// destroyed by an earlier hook is skipped. Behaviours that have not started yet are told too.
void World::setApplicationPaused(bool paused) {
    if (paused == appPaused_) return;
    appPaused_ = paused;
    std::vector<Ref<Behaviour>> all;
    for (Behaviour* b : behaviours_)
        if (b && b->effective_) all.emplace_back(b);
    for (auto& r : all)
        if (Behaviour* b = r.get()) b->onApplicationPause(paused);
}

namespace {
// The targets are collected before the first hook, so behaviours added by a hook do not hear of
// this contact. Both sides are resolved again before each call: once the other object is gone, the
// remaining targets are not called.
template <class Hook>
void dispatchTo(Object* o, Object* other, Hook hook) {
    if (!o || !other || o->pendingDestroy()) return;
    std::vector<Ref<Behaviour>> targets;
    for (Component* c : o->components())
        if (auto* b = dynamic_cast<Behaviour*>(c); b && b->isActiveAndEnabled()) targets.emplace_back(b);
    Ref<Object> otherRef(other);
    for (auto& r : targets) {
        Behaviour* b = r.get();
        Object* oth = otherRef.get();
        if (b && oth) hook(*b, *oth);
    }
}
}  // namespace

// Both objects are told, a's behaviours first. The second call goes through the Refs because a
// hook in the first may have freed either object; dispatchTo then gets null and returns. The stay
// and end versions work the same way.
void World::dispatchTriggerBegin(Object* a, Object* b) {
    Ref<Object> ra(a), rb(b);
    dispatchTo(a, b, [](Behaviour& x, Object& y) { x.onTriggerBegin(y); });
    dispatchTo(rb.get(), ra.get(), [](Behaviour& x, Object& y) { x.onTriggerBegin(y); });
}
void World::dispatchTriggerStay(Object* a, Object* b) {
    Ref<Object> ra(a), rb(b);
    dispatchTo(a, b, [](Behaviour& x, Object& y) { x.onTriggerStay(y); });
    dispatchTo(rb.get(), ra.get(), [](Behaviour& x, Object& y) { x.onTriggerStay(y); });
}
void World::dispatchTriggerEnd(Object* a, Object* b) {
    Ref<Object> ra(a), rb(b);
    dispatchTo(a, b, [](Behaviour& x, Object& y) { x.onTriggerEnd(y); });
    dispatchTo(rb.get(), ra.get(), [](Behaviour& x, Object& y) { x.onTriggerEnd(y); });
}

void World::frame(double realSeconds) {
    FrameTimes& times = *frameTimes_;
    times.beginFrame();
    clock_.beginFrame(realSeconds);
    // Systems run by phase (SystemPhase), each over a copy of the list: a system a hook makes joins
    // from the next pass.
    // 1. Platform input the backend has gathered (the UI turns taps into presses here), then work
    // posted from other threads (SDK completions), between frames.
    {
        FrameTimes::Scope t(times, "input");
        for (System* s : std::vector<System*>(running_)) s->beginFrame();
        // Runs after each system's beginFrame, so what a worker posts while
        // ThreadedSystem::beginFrame waits for it is delivered in this frame.
        queue_->runPending();
    }
    // 2. Start hooks.
    {
        FrameTimes::Scope t(times, "start");
        runStarts();
    }
    // 3. Fixed physics steps for the scaled time that passed.
    {
        FrameTimes::Scope t(times, "physics");
        physicsCarry_ += clock_.deltaTime();
        int steps = 0;
        // The 1e-9 absorbs rounding, so a frame of exactly one step is not put off. With 0.04 s
        // carried and steps of 1/60 s, two steps run and about 0.0067 s is left for the next
        // frame. With 1 s carried, 16 steps cover about 0.27 s and the rest is dropped.
        while (physicsCarry_ + 1e-9 >= physicsStep_ && steps < 16) {
            physicsCarry_ -= physicsStep_;
            ++steps;
            // Over a copy: a hook may make a system, which then joins the next step.
            for (System* sys : std::vector<System*>(running_)) sys->fixedStep(physicsStep_);
        }
        if (steps == 16) physicsCarry_ = 0;  // never spiral: drop time the machine cannot keep up with
    }
    // 4. Update hooks.
    {
        FrameTimes::Scope t(times, "update");
        eachBehaviour([](Behaviour& b) { b.update(); });
    }
    // 5. Due delayed calls, then due timed sequences.
    {
        FrameTimes::Scope t(times, "sequences");
        scheduler_.runDue();
    }
    // 6. Late update hooks.
    {
        FrameTimes::Scope t(times, "lateUpdate");
        eachBehaviour([](Behaviour& b) { b.lateUpdate(); });
    }
    // 7. Systems' late frame: animator motions, audio, then the picture with the UI pass.
    {
        FrameTimes::Scope t(times, "systems");
        for (System* s : std::vector<System*>(running_)) s->lateFrame();
    }
    // 8. End of frame: destroys, then a scene load.
    FrameTimes::Scope t(times, "endOfFrame");
    flushDestroys();
    if (pendingLoad_ >= 0) {
        // A loadSceneAsync made in the hooks of frame N leaves 1 here, which the end of N takes to
        // 0, and the scene loads at the end of N + 1. loadScene leaves 0, so it loads at the end
        // of N.
        if (asyncFrames_ > 0) {
            --asyncFrames_;
        } else {
            int index = pendingLoad_;
            // Cleared before the load, so a hook that runs inside it can ask for another scene;
            // that request waits for the end of the next frame.
            pendingLoad_ = -1;
            loadSceneNow(index);
        }
    }
}

// ---- scenes ---------------------------------------------------------------------------------------

int World::sceneIndex(const std::string& name) const {
    for (std::size_t i = 0; i < sceneNames_.size(); ++i)
        if (sceneNames_[i] == name) return static_cast<int>(i);
    return -1;
}

std::string World::activeSceneName() const {
    // Empty until the first commit, while activeScene_ is still -1.
    if (activeScene_ < 0 || activeScene_ >= static_cast<int>(sceneNames_.size())) return "";
    return sceneNames_[activeScene_];
}

// Replaces a request that is already waiting, an async one included, and drops its extra frame. A
// bad index is reported and leaves the waiting request as it was.
void World::loadScene(int index) {
    if (index < 0 || index >= static_cast<int>(sceneNames_.size())) {
        Log::error("no scene at index " + std::to_string(index) + " in the scene list");
        return;
    }
    pendingLoad_ = index;
    asyncFrames_ = 0;
}

void World::loadScene(const std::string& name) {
    int i = sceneIndex(name);
    if (i < 0) {
        Log::error("no scene \"" + name + "\" in the scene list");
        return;
    }
    loadScene(i);
}

void World::loadSceneAsync(int index) {
    if (index < 0 || index >= static_cast<int>(sceneNames_.size())) {
        Log::error("no scene at index " + std::to_string(index) + " in the scene list");
        return;
    }
    if (pendingLoad_ >= 0) return;  // a load is already on its way
    pendingLoad_ = index;
    asyncFrames_ = 1;
}

// Systems are told first, while the old objects still exist. Only roots are compared with `keep`,
// since markDestroy takes the children along. The new scene's roots are already in rootObjects_,
// so without `keep` they would go with the old scene.
void World::unloadScene(const std::vector<Object*>& keep) {
    for (System* s : std::vector<System*>(running_)) s->beforeSceneUnload();
    const std::unordered_set<const Object*> kept(keep.begin(), keep.end());
    for (Object* r : std::vector<Object*>(rootObjects_))
        if (!r->persistent_ && kept.count(r) == 0) markDestroy(r);
    flushDestroys();
}

void World::beginBuild(int sceneIndex) {
    building_ = true;
    buildScene_ = sceneIndex;
    for (Object* o : dormant_) o->dormant_ = false;
    dormant_.clear();
}

// Throws away what was built and leaves the active scene in place. Components of dormant objects
// were never created or enabled, so they go without hooks.
void World::abortBuild() {
    for (Object* o : std::vector<Object*>(dormant_))
        if (!o->parent_) markDestroy(o);
    dormant_.clear();
    building_ = false;
    flushDestroys();
}

// building_ and the dormant flags are cleared before the first hook can run, so objects made by
// hooks from here on join at once instead of waiting for a commit.
void World::commitBuild() {
    building_ = false;
    auto built = std::move(dormant_);
    dormant_.clear();
    for (Object* o : built) o->dormant_ = false;
    unloadScene(built);
    // Set after the unload, so the old scene's last hooks still see their own scene as the active
    // one.
    activeScene_ = buildScene_;
    ++sceneLoads_;
    // Activity is settled from the roots before the created and enabled hooks below. Start hooks
    // come later, in the next runStarts.
    for (Object* o : built)
        if (!o->parent_) adopt(o);
    // Created and enabled hooks in build order.
    for (Object* o : built)
        if (o->alive()) refreshComponents(o);
}

bool World::loadSceneNow(int index) {
    if (!builder_) {
        Log::error("no scene builder set");
        return false;
    }
    if (index < 0 || index >= static_cast<int>(sceneNames_.size())) {
        Log::error("no scene at index " + std::to_string(index) + " in the scene list");
        return false;
    }
    const bool built = builder_(*this, index);
    // Recorded only once the builder has run: a missing builder or a bad index returns earlier and
    // does not count as a try.
    lastTry_ = {lastTry_.count + 1, index, built};
    return built;
}

}  // namespace kb
