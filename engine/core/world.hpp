#pragma once
// The world: every object and component, the frame loop, scenes, systems and app-wide state.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/component.hpp"
#include "engine/core/main_queue.hpp"
#include "engine/core/object.hpp"
#include "engine/time/clock.hpp"
#include "engine/time/sequence.hpp"

namespace kb {

struct TypeInfo;
class FrameTimes;

// Where a system's work falls in a frame. The world runs its systems by phase, whatever order they
// were made in (systems of one phase in the order they were made); docs/frame-order.md lists them.
enum class SystemPhase {
    Input,      // the UI: taps, drags and typing become presses (its drawing is the render's UI pass)
    Services,   // the SDK stand-ins' threads catch up with the clock
    Physics,    // the physics world and what steps with it (vehicles)
    Animation,  // animator motions
    Audio,      // the mixer's snapshot of the playing sources
    Render,     // the 3D view, then the UI pass
};
const char* phaseName(SystemPhase p);

// Engine subsystems (physics, audio, rendering) hook into the frame through this.
class System {
public:
    virtual ~System() = default;
    virtual SystemPhase phase() const = 0;
    virtual void beginFrame() {}  // first thing in a frame: input and pointer (UI hit testing)
    virtual void fixedStep(double /*dt*/) {}
    virtual void lateFrame() {}  // after late update: UI, audio, render
    virtual void beforeSceneUnload() {}
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* current();

    GameClock& clock() { return clock_; }
    const GameClock& clock() const { return clock_; }
    Scheduler& scheduler() { return scheduler_; }

    // ---- objects and components ----
    // Objects made during a scene build stay dormant until the build commits; others join at once.
    Object* createObject(std::string name, Object* parent = nullptr);
    Component* addComponent(Object* o, std::unique_ptr<Component> c);
    template <class T>
    T* addComponent(Object* o) {
        return static_cast<T*>(addComponent(o, std::make_unique<T>()));
    }
    // Deferred to the end of the frame, children included.
    void destroy(Object* o);
    void removeComponent(Component* c);
    void setParent(Object* child, Object* parent, bool keepWorld = true);
    // The object's root survives scene loads from now on.
    void markPersistent(Object* o);

    Entity* lookup(RawHandle h) const;
    std::vector<Object*> findAllWithTag(const std::string& tag) const;
    Object* findWithTag(const std::string& tag) const;  // the first active one
    Object* find(const std::string& path) const;        // from the scene roots
    std::vector<Object*> roots() const;                 // active scene first, then persistent ones
    template <class T>
    std::vector<T*> componentsOf() const {
        std::vector<T*> out;
        for (Component* c : allComponents_)
            if (auto* t = dynamic_cast<T*>(c); t && !t->object()->pendingDestroy()) out.push_back(t);
        return out;
    }
    std::vector<Component*> componentsOfType(const TypeInfo* type) const;
    std::size_t objectCount() const { return objectCount_; }

    // ---- the frame ----
    void frame(double realSeconds);
    // Posts work from any thread; it runs on the main thread at the start of the next frame, after
    // the platform events (see MainThreadQueue).
    void post(std::function<void()> fn) { queue_->post(std::move(fn)); }
    // The queue itself, for threads that may outlive the world: once the world is gone it drops posts.
    const std::shared_ptr<MainThreadQueue>& mainQueue() const { return queue_; }
    void setApplicationPaused(bool paused);
    bool applicationPaused() const { return appPaused_; }
    void dispatchTriggerBegin(Object* a, Object* b);
    void dispatchTriggerStay(Object* a, Object* b);
    void dispatchTriggerEnd(Object* a, Object* b);
    double physicsStep() const { return physicsStep_; }
    // How long each phase of the last frames took (`print frame`); systems add their own steps.
    FrameTimes& frameTimes() { return *frameTimes_; }
    const FrameTimes& frameTimes() const { return *frameTimes_; }

    // ---- systems ----
    template <class S>
    S& system() {
        auto it = systems_.find(std::type_index(typeid(S)));
        if (it != systems_.end()) return *static_cast<S*>(it->second);
        auto s = std::make_unique<S>(*this);
        S& ref = *s;
        systems_[std::type_index(typeid(S))] = s.get();
        addSystem(std::move(s));
        return ref;
    }
    // The systems in the order each frame runs them.
    const std::vector<System*>& systems() const { return running_; }
    template <class S>
    S* findSystem() const {
        auto it = systems_.find(std::type_index(typeid(S)));
        return it == systems_.end() ? nullptr : static_cast<S*>(it->second);
    }

    // ---- scenes ----
    // Builds scene `index` into the world; returns false (and has reported why) when it has errors.
    using SceneBuilder = std::function<bool(World&, int index)>;
    void setSceneList(std::vector<std::string> names) { sceneNames_ = std::move(names); }
    const std::vector<std::string>& sceneList() const { return sceneNames_; }
    int sceneIndex(const std::string& name) const;
    void setSceneBuilder(SceneBuilder b) { builder_ = std::move(b); }
    int activeSceneIndex() const { return activeScene_; }
    std::string activeSceneName() const;
    std::uint64_t sceneLoads() const { return sceneLoads_; }
    // The last scene build that was tried, whether it was built or refused for errors.
    struct SceneLoadTry {
        std::uint64_t count = 0;  // tries so far
        int index = -1;
        bool built = false;
    };
    const SceneLoadTry& lastSceneLoadTry() const { return lastTry_; }
    void loadScene(int index);  // at the end of this frame
    void loadScene(const std::string& name);
    void loadSceneAsync(int index);  // the old scene runs on for a frame, then is replaced
    bool loadPending() const { return pendingLoad_ >= 0; }
    // Loads at once, outside the frame (start-up and tests). False when the scene has errors.
    bool loadSceneNow(int index);
    // Scene builders bracket their work with these: objects stay dormant until commit.
    void beginBuild(int sceneIndex);
    void commitBuild();
    void abortBuild();
    bool building() const { return building_; }

    // ---- assets ----
    template <class A>
    A* asset(const std::string& name) const {
        auto it = assets_.find(std::string(A::kKind) + ":" + name);
        return it == assets_.end() ? nullptr : dynamic_cast<A*>(it->second.get());
    }
    Asset* asset(const std::string& kind, const std::string& name) const;
    template <class A>
    A& addAsset(const std::string& name) {
        auto a = std::make_unique<A>(name);
        A& ref = *a;
        assets_[std::string(A::kKind) + ":" + name] = std::move(a);
        return ref;
    }
    std::vector<Asset*> assets(const std::string& kind) const;

    // ---- app-wide state ----
    float masterVolume() const { return masterVolume_; }
    void setMasterVolume(float v) { masterVolume_ = v < 0 ? 0 : (v > 1 ? 1 : v); }
    int qualityLevel() const { return quality_; }
    void setQualityLevel(int q) { quality_ = q < 0 ? 0 : (q > 2 ? 2 : q); }
    // The platform's screen sleep timeout; kNeverSleep keeps the screen from dimming.
    static constexpr int kNeverSleep = -1;
    int sleepTimeout() const { return sleepTimeout_; }
    void setSleepTimeout(int t) { sleepTimeout_ = t; }
    bool quitRequested() const { return quit_; }
    void requestQuit() { quit_ = true; }

    // Internal: called by Object and Component.
    void activationChanged(Object* o);
    void componentEnabledChanged(Component* c);

private:
    struct Slot {
        std::unique_ptr<Entity> entity;
        std::uint32_t gen = 1;
    };
    RawHandle allocate(std::unique_ptr<Entity> e);
    void adopt(Object* o);  // runs created and enabled hooks of a dormant object
    void refreshComponents(Object* o);
    void flushDestroys();
    void unloadScene(const std::vector<Object*>& keep);
    void markDestroy(Object* o);
    void runStarts();
    void addSystem(std::unique_ptr<System> s);
    template <class Fn>
    void eachBehaviour(Fn fn);

    GameClock clock_;
    Scheduler scheduler_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::vector<Object*> rootObjects_;
    std::vector<Component*> allComponents_;
    std::vector<Behaviour*> behaviours_;  // in creation order; null once destroyed
    std::vector<Object*> pendingDestroy_;
    std::vector<Component*> pendingRemove_;
    std::vector<Object*> dormant_;  // built but not yet adopted
    std::size_t objectCount_ = 0;

    std::map<std::type_index, System*> systems_;
    std::vector<std::unique_ptr<System>> systemOrder_;  // as made: they go in this order too
    std::vector<System*> running_;                      // by phase
    std::map<std::string, std::unique_ptr<Asset>> assets_;

    std::vector<std::string> sceneNames_;
    SceneBuilder builder_;
    int activeScene_ = -1;
    int buildScene_ = -1;
    bool building_ = false;
    int pendingLoad_ = -1;
    int asyncFrames_ = 0;
    std::uint64_t sceneLoads_ = 0;
    SceneLoadTry lastTry_;

    std::shared_ptr<MainThreadQueue> queue_ = std::make_shared<MainThreadQueue>();
    std::unique_ptr<FrameTimes> frameTimes_;
    bool appPaused_ = false;
    double physicsStep_ = 1.0 / 60.0;
    double physicsCarry_ = 0;

    float masterVolume_ = 1;
    int quality_ = 2;
    int sleepTimeout_ = -2;
    bool quit_ = false;
    World* previous_ = nullptr;
};

}  // namespace kb
