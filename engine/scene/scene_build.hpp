#pragma once
// One build of one scene file: makes its objects and prefab instances, then binds the component fields,
// collecting every error. Used by SceneLoader; not part of the public API.
#include <deque>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/meta.hpp"
#include "engine/core/world.hpp"
#include "engine/scene/json_files.hpp"
#include "engine/scene/scene_loader.hpp"

namespace kb {

class SceneBuild {
public:
    // Where a piece of text comes from: its file, and the chain of instances that pulled a prefab in.
    struct Origin {
        std::string file;
        std::string via;  // "in the instance at FILE:POINTER, in the instance at ..."; empty in a scene file
    };

    SceneBuild(World& world, JsonCache& cache, std::filesystem::path prefabDir,
               std::vector<std::string>& errors);

    // Pass one: every object of the scene file, dormant in the world's current build.
    void makeObjects(const std::string& file, const nlohmann::json& doc);
    // Pass two: the fields of every component, now that every object exists.
    void bindFields();
    // Pass three: class-wide fields. Their old values are kept so restoreStatics() can put them back.
    void bindStatics();
    void restoreStatics();

    void report(const Origin& origin, const std::string& pointer, const std::string& reason);
    std::size_t errorCount() const { return errors_.size() - firstError_; }

private:
    struct Scope {
        const Origin* origin = nullptr;
        Object* tilde = nullptr;  // root of the nearest prefab instance around the text ("~")
    };
    struct PendingField {
        Component* component;
        const FieldInfo* field;
        const nlohmann::json* value;
        std::string pointer;
        const Origin* origin;
        Object* carrier;
        Object* tilde;
    };
    class Binder;

    Object* makeObject(const nlohmann::json& j, const std::string& ptr, Object* parent, const Scope& scope,
                       bool prefabRoot);
    Object* makeInstance(const nlohmann::json& j, const std::string& ptr, Object* parent, const Scope& scope);
    Object* create(const std::string& name, Object* parent);
    bool roomFor(const Origin& origin, const std::string& ptr, Object* parent);
    bool applyObjectKey(Object* o, const std::string& key, const nlohmann::json& v, const std::string& ptr,
                        const Scope& scope);
    void addComponents(Object* o, const nlohmann::json& j, const std::string& ptr, const Scope& scope);
    void addChildren(Object* o, const nlohmann::json& j, const std::string& ptr, const Scope& scope);
    void applyOverrides(Object* root, const nlohmann::json& overrides, const std::string& ptr,
                        const Scope& scope);
    void queueFields(Component* c, const TypeInfo& type, const nlohmann::json& fields, const std::string& ptr,
                     const Scope& scope, bool allowType);
    const Origin& origin(Origin o);

    Object* resolve(const std::string& path, Object* carrier, Object* tilde);
    Object* findRoot(const std::string& name);

    World& world_;
    JsonCache& cache_;
    std::filesystem::path prefabDir_;
    std::vector<std::string>& errors_;
    std::size_t firstError_;
    std::deque<Origin> origins_;  // a deque keeps the addresses that pending fields hold
    std::vector<std::string> prefabStack_;
    std::vector<Object*> roots_;
    std::unordered_map<std::string, Object*> rootByName_;
    std::vector<PendingField> fields_;
    std::vector<PendingField> statics_;
    std::vector<std::pair<const FieldInfo*, nlohmann::json>> savedStatics_;
    int objects_ = 0;
    int bodies_ = 0;
    bool full_ = false;  // a limit was reached: nothing more is made
};

}  // namespace kb
