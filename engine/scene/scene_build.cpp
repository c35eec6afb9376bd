/*
 * Builds a scene from parsed JSON in separate passes. The first pass walks the document
 * recursively, makes objects and prefab instances, applies names and transforms at once and queues
 * component fields. The binding passes then run the queued setters, so a field can refer to an
 * object written further down. Queued entries are raw pointers into the JSON documents and the
 * stored origins, so the scene document and the cached prefabs must stay alive until binding is
 * done. Problems are appended to the caller's error list and building goes on where it can, so one
 * run reports many mistakes.
 */
#include "engine/scene/scene_build.hpp"

#include "engine/core/field_json.hpp"

#include <algorithm>
#include <exception>
#include <glm/gtc/quaternion.hpp>

namespace kb {

using nlohmann::json;

namespace {

std::string at(const std::string& ptr, const std::string& key) {
    return pointerTo(ptr, key);
}
// For array elements: at("/objects", 2) gives "/objects/2".
std::string at(const std::string& ptr, std::size_t index) {
    return ptr + "/" + std::to_string(index);
}

// Whole numbers pass as well as fractions. `out` is filled element by element, so [1, 2, "x"]
// changes two components and then returns false; use `out` only after true.
bool readVec3(const json& v, glm::vec3& out) {
    if (!v.is_array() || v.size() != 3) return false;
    for (int i = 0; i < 3; ++i) {
        if (!v[i].is_number()) return false;
        out[i] = v[i].get<float>();
    }
    return true;
}

// Degrees, applied z, then x, then y: the same order as Object::setEulerAngles, but on the local rotation.
glm::quat localEuler(const glm::vec3& deg) {
    glm::vec3 r = glm::radians(deg);
    // A quaternion product applies its rightmost factor first, so z has to stand last here.
    // Swapping factors changes each rotation that uses more than one axis.
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// Names are path segments, so they cannot hold "/" or be one of the path words.
bool checkName(const json& v, std::string& out, std::string& why) {
    if (!v.is_string()) {
        why = "expected a name (text)";
        return false;
    }
    const auto& s = v.get_ref<const std::string&>();
    if (s.empty() || s == "." || s == ".." || s == "~" || s.find('/') != std::string::npos) {
        why = "\"" + s +
              "\" cannot be an object name (empty, \"/\", \".\", \"..\" and \"~\" are taken by paths)";
        return false;
    }
    // `out` is written only on success, so a caller's earlier value survives a refused name.
    out = s;
    return true;
}

// Walks down one child per segment: "Arm/Hand" is findChild("Arm") and then findChild("Hand").
// Unlike resolve(), it gives "." and ".." no special meaning, so an override path cannot climb out
// of its instance.
Object* below(Object* root, const std::string& path) {
    Object* cur = root;
    std::size_t start = 0;
    while (cur) {
        std::size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // An empty segment, as in "Arm//Hand" or "Arm/", is no match. An empty path ends here too,
        // which is why applyOverrides handles "" itself.
        if (part.empty()) return nullptr;
        cur = cur->findChild(part);
        // Must come before `start` moves on: npos + 1 wraps to 0 and would start the path again.
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return cur;
}

}  // namespace

// What a field setter sees of the build: it looks up objects and assets and reports errors through
// this class. The binding loops refill the public members before each setter, because paths and
// messages depend on the field being set.
class SceneBuild::Binder : public BindContext {
public:
    explicit Binder(SceneBuild& build, bool restoring = false) : build_(build), restoring_(restoring) {}
    Object* resolveObject(const std::string& path) override {
        // Putting old values back happens after the build is gone, against the live scene.
        if (restoring_) return build_.world_.find(path);
        return build_.resolve(path, carrier, tilde);
    }
    Asset* resolveAsset(const std::string& kind, const std::string& name) override {
        return build_.world_.asset(kind, name);
    }
    void error(const std::string& reason) override {
        // While restoring, `origin` is never set, so this check also keeps the null pointer from
        // being dereferenced.
        if (!restoring_) build_.report(*origin, pointer, reason);
    }
    Object* carrier = nullptr;
    Object* tilde = nullptr;
    const Origin* origin = nullptr;

private:
    SceneBuild& build_;
    bool restoring_;
};

// The error list belongs to the caller and may already have entries, so its starting size is kept:
// with 3 before and 5 now, errorCount() gives 2. The world, cache and list are held by reference
// and must outlive the build.
SceneBuild::SceneBuild(World& world, JsonCache& cache, std::filesystem::path prefabDir,
                       std::vector<std::string>& errors)
    : world_(world),
      cache_(cache),
      prefabDir_(std::move(prefabDir)),
      errors_(errors),
      firstError_(errors.size()) {}

// A typical line is "a.json:/objects/0/tag: expected a tag (text)", followed by the instance chain
// in brackets when the text came from a prefab. An empty pointer means the whole file and is left
// out.
void SceneBuild::report(const Origin& o, const std::string& pointer, const std::string& reason) {
    std::string line = o.file;
    if (!pointer.empty()) line += ":" + pointer;
    line += ": " + reason;
    if (!o.via.empty()) line += " (" + o.via + ")";
    errors_.push_back(std::move(line));
}

// Scopes and queued fields keep the address of an origin, so it has to be stored here before
// anything points at it.
const SceneBuild::Origin& SceneBuild::origin(Origin o) {
    origins_.push_back(std::move(o));
    return origins_.back();
}

Object* SceneBuild::create(const std::string& name, Object* parent) {
    ++objects_;
    Object* o = world_.createObject(name, parent);
    if (!parent) roots_.push_back(o);
    return o;
}

// ---- pass one: objects ----------------------------------------------------------------------------

// The limits keep a damaged or hostile file from exhausting the stack or the memory: past them the
// build reports once and makes nothing more, and the scene does not start.
bool SceneBuild::roomFor(const Origin& o, const std::string& ptr, Object* parent) {
    // The new object counts itself: a root has depth 1, its child 2. A depth equal to the limit is
    // still accepted.
    int depth = 1;
    for (Object* p = parent; p; p = p->parent()) ++depth;
    // Too much depth refuses only this object and what is under it. full_ stays unset, so its
    // siblings are still built.
    if (depth > kMaxObjectDepth) {
        report(o, ptr, "objects nested more than " + std::to_string(kMaxObjectDepth) + " levels deep");
        return false;
    }
    if (objects_ >= kMaxSceneObjects) {
        // Once this is set, makeObject returns before it gets here, so the limit is reported a
        // single time.
        full_ = true;
        report(o, ptr,
               "more than " + std::to_string(kMaxSceneObjects) +
                   " objects in one scene; the scene is not "
                   "built further");
        return false;
    }
    return true;
}

// `doc` must outlive the binding passes, since queued fields point at values inside it.
void SceneBuild::makeObjects(const std::string& file, const json& doc) {
    const Origin& top = origin({file, ""});
    // There is no prefab around the text of a scene file, so "~" resolves to nothing until an
    // instance sets it.
    Scope scope{&top, nullptr};
    if (!doc.is_object()) {
        report(top, "", "expected an object with \"objects\"");
        return;
    }
    for (const auto& [key, v] : doc.items())
        if (key != "objects") report(top, at("", key), "unknown key \"" + key + "\"");
    auto objects = doc.find("objects");
    if (objects == doc.end()) {
        report(top, "", "a scene needs \"objects\"");
        return;
    }
    if (!objects->is_array()) {
        report(top, "/objects", "expected an array of objects");
        return;
    }
    for (std::size_t i = 0; i < objects->size(); ++i)
        makeObject((*objects)[i], at("/objects", i), nullptr, scope, false);
}

Object* SceneBuild::makeObject(const json& j, const std::string& ptr, Object* parent, const Scope& scope,
                               bool prefabRoot) {
    // Callers still loop over the remaining entries after a limit is hit; each one ends here
    // silently.
    if (full_) return nullptr;
    if (!j.is_object()) {
        report(*scope.origin, ptr, "expected an object");
        return nullptr;
    }
    if (!roomFor(*scope.origin, ptr, parent)) return nullptr;
    // The instance makes no object of its own: the root of its prefab becomes the instance. That
    // root passes roomFor again, with the same parent.
    if (j.contains("prefab")) return makeInstance(j, ptr, parent, scope);

    std::string name, why;
    auto n = j.find("name");
    if (n == j.end())
        report(*scope.origin, ptr, "an object needs a \"name\"");
    else if (!checkName(*n, name, why))
        report(*scope.origin, at(ptr, "name"), why);
    // A missing or refused name leaves `name` empty, but the object is made anyway so that its
    // components and children are still checked.
    Object* o = create(name, parent);
    // The root of a prefab file is the "~" of everything written in that file.
    Scope inner{scope.origin, prefabRoot ? o : scope.tilde};
    for (const auto& [key, v] : j.items()) {
        if (key == "name" || key == "components" || key == "children") continue;
        if (applyObjectKey(o, key, v, ptr, inner)) continue;
        if (key == "override")
            report(*scope.origin, at(ptr, key),
                   "\"override\" needs \"prefab\": only a prefab instance has overrides");
        else
            report(*scope.origin, at(ptr, key), "unknown key \"" + key + "\"");
    }
    addComponents(o, j, ptr, inner);
    addChildren(o, j, ptr, inner);
    return o;
}

// Loads the prefab, builds its root under `parent`, then applies the instance's own keys on top.
// It returns an object even when the prefab fails, so the rest of the entry is still checked.
Object* SceneBuild::makeInstance(const json& j, const std::string& ptr, Object* parent, const Scope& scope) {
    Object* o = nullptr;
    const json& pv = j.at("prefab");
    std::string prefab, why;
    std::filesystem::path file;
    if (!pv.is_string() || pv.get_ref<const std::string&>().empty()) {
        report(*scope.origin, at(ptr, "prefab"), "expected the name of a prefab in prefabs/");
    } else if (!cache_.fileInside(prefabDir_, pv.get_ref<const std::string&>() + ".json", file, why)) {
        report(*scope.origin, at(ptr, "prefab"), "not a prefab in prefabs/: " + why);
    } else {
        prefab = pv.get<std::string>();
        // The nearest instance comes first. A prefab used in b.json, itself pulled in by a.json,
        // reads "in the instance at b.json:..., in the instance at a.json:...".
        std::string via = "in the instance at " + scope.origin->file + (ptr.empty() ? "" : ":" + ptr);
        if (!scope.origin->via.empty()) via += ", " + scope.origin->via;
        // prefabStack_ holds the prefabs being built right now, so finding the name there means it
        // contains itself: A using B using A reports "A -> B -> A". The depth limit cannot replace
        // this check, because a prefab whose root is again an instance adds no depth and would
        // recurse without end.
        auto loop = std::find(prefabStack_.begin(), prefabStack_.end(), prefab);
        if (loop != prefabStack_.end()) {
            std::string chain;
            for (auto it = loop; it != prefabStack_.end(); ++it) chain += *it + " -> ";
            report(*scope.origin, at(ptr, "prefab"), "prefab cycle: " + chain + prefab);
        } else if (const JsonFile& f = cache_.get(file); f.missing) {
            report(*scope.origin, at(ptr, "prefab"),
                   "no prefab \"" + prefab + "\" (no file " + file.generic_string() + ")");
        } else if (!f.doc) {
            // The cached errors name only the prefab file, so each instance that uses it adds
            // where it was wanted.
            for (const std::string& e : f.errors) errors_.push_back(e + " (" + via + ")");
        } else {
            const Origin& inside = origin({file.generic_string(), via});
            prefabStack_.push_back(prefab);
            // Holds the document while nested prefabs go through the cache. Queued fields point
            // into it for longer than this local lives, so the cache must not be cleared before
            // binding is done.
            std::shared_ptr<const json> keep = f.doc;
            // The scope starts without a tilde; the `true` makes makeObject use the new root as
            // "~" for the text of the prefab.
            o = makeObject(*keep, "", parent, Scope{&inside, nullptr}, true);
            prefabStack_.pop_back();
        }
    }
    const bool failed = !o;
    if (failed) {
        // A stand-in keeps paths to the instance resolving and lets its own parts still be checked.
        auto n = j.find("name");
        o = create(n != j.end() && n->is_string() ? n->get<std::string>() : prefab, parent);
    }
    // In the instance's own keys "~" is the instance root, while errors still point to the file
    // the instance is written in.
    Scope inner{scope.origin, o};
    for (const auto& [key, v] : j.items()) {
        if (key == "prefab" || key == "components" || key == "children" || key == "override") continue;
        // Replaces the name from the prefab file; without this key the prefab root keeps its own.
        if (key == "name") {
            std::string name, why;
            if (checkName(v, name, why))
                o->setName(name);
            else
                report(*scope.origin, at(ptr, key), why);
            continue;
        }
        if (!applyObjectKey(o, key, v, ptr, inner))
            report(*scope.origin, at(ptr, key), "unknown key \"" + key + "\"");
    }
    addComponents(o, j, ptr, inner);
    addChildren(o, j, ptr, inner);
    if (auto ov = j.find("override"); ov != j.end() && !failed)
        applyOverrides(o, *ov, at(ptr, "override"), inner);
    return o;
}

// Returns whether the key is known, not whether its value was good. A bad value is reported here
// and still returns true, so callers do not add an "unknown key" error. These values refer to no
// other object and are set at once.
bool SceneBuild::applyObjectKey(Object* o, const std::string& key, const json& v, const std::string& ptr,
                                const Scope& scope) {
    if (key == "tag") {
        if (v.is_string())
            o->setTag(v.get<std::string>());
        else
            report(*scope.origin, at(ptr, key), "expected a tag (text)");
    } else if (key == "active") {
        if (v.is_boolean())
            o->setActive(v.get<bool>());
        else
            report(*scope.origin, at(ptr, key), "expected true or false");
    } else if (key == "position" || key == "rotation" || key == "scale") {
        glm::vec3 x;
        if (!readVec3(v, x)) {
            report(*scope.origin, at(ptr, key), "expected an array of 3 numbers");
        } else if (key == "position") {
            o->setLocalPosition(x);
        } else if (key == "rotation") {
            o->setLocalRotation(localEuler(x));
        } else {
            o->setLocalScale(x);
        }
    } else {
        return false;
    }
    return true;
}

void SceneBuild::addComponents(Object* o, const json& j, const std::string& ptr, const Scope& scope) {
    auto list = j.find("components");
    if (list == j.end()) return;
    const std::string base = at(ptr, "components");
    if (!list->is_array()) {
        report(*scope.origin, base, "expected an array of components");
        return;
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json& c = (*list)[i];
        const std::string cp = at(base, i);
        if (!c.is_object()) {
            report(*scope.origin, cp, "expected a component (an object with \"type\")");
            continue;
        }
        auto t = c.find("type");
        if (t == c.end()) {
            report(*scope.origin, cp, "a component needs a \"type\"");
            continue;
        }
        if (!t->is_string()) {
            report(*scope.origin, at(cp, "type"), "expected the name of a component type");
            continue;
        }
        const TypeInfo* info = TypeRegistry::get().find(t->get<std::string>());
        // A registered type without a `create` function cannot be added from a file. Overrides do
        // not need that test, because they only change components that exist.
        if (!info || !info->create) {
            report(*scope.origin, at(cp, "type"), "unknown component type \"" + t->get<std::string>() + "\"");
            continue;
        }
        // Counts before comparing, so exactly kMaxSceneBodies are allowed and the next one stops
        // the build. Types without `body` skip the counter.
        if (info->body && ++bodies_ > kMaxSceneBodies) {
            full_ = true;
            report(*scope.origin, cp,
                   "more than " + std::to_string(kMaxSceneBodies) +
                       " physics bodies and colliders in one scene; the scene is not built further");
            return;
        }
        Component* added = world_.addComponent(o, info->create());
        // The component is made first because the queue stores its pointer. `true` lets "type"
        // pass as the key that chose the component.
        queueFields(added, *info, c, cp, scope, true);
    }
}

void SceneBuild::addChildren(Object* o, const json& j, const std::string& ptr, const Scope& scope) {
    auto list = j.find("children");
    if (list == j.end()) return;
    const std::string base = at(ptr, "children");
    if (!list->is_array()) {
        report(*scope.origin, base, "expected an array of objects");
        return;
    }
    // Children share the parent's scope, so "~" stays the nearest prefab root at any depth. A
    // refused child is reported and its siblings go on.
    for (std::size_t i = 0; i < list->size(); ++i) makeObject((*list)[i], at(base, i), o, scope, false);
}

// Takes entries such as "Arm/Hand": {"active": false, "components": {TYPE: {FIELD: value}}}. Here
// "components" is an object keyed by type, not an array as in an object entry, since it picks
// existing components.
void SceneBuild::applyOverrides(Object* root, const json& overrides, const std::string& ptr,
                                const Scope& scope) {
    if (!overrides.is_object()) {
        report(*scope.origin, ptr, "expected an object of object paths inside the instance");
        return;
    }
    for (const auto& [path, patch] : overrides.items()) {
        const std::string pp = at(ptr, path);
        // Paths start below the instance root, so its name is not part of them; "" is the root
        // itself.
        Object* target = path.empty() ? root : below(root, path);
        if (!target) {
            report(*scope.origin, pp, "no object \"" + path + "\" in the instance of the prefab");
            continue;
        }
        if (!patch.is_object()) {
            report(*scope.origin, pp, "expected an object");
            continue;
        }
        for (const auto& [key, v] : patch.items()) {
            if (applyObjectKey(target, key, v, pp, scope)) continue;
            const std::string kp = at(pp, key);
            if (key != "components") {
                report(*scope.origin, kp,
                       "unknown key \"" + key +
                           "\" (an override sets active, tag, position, rotation, scale, "
                           "components)");
                continue;
            }
            if (!v.is_object()) {
                report(*scope.origin, kp, "expected an object of component types");
                continue;
            }
            for (const auto& [type, fields] : v.items()) {
                const std::string tp = at(kp, type);
                const TypeInfo* info = TypeRegistry::get().find(type);
                if (!info) {
                    report(*scope.origin, tp, "unknown component type \"" + type + "\"");
                    continue;
                }
                const auto& comps = target->components();
                // Takes the first component with this very TypeInfo. If an object has two of one
                // type, the second cannot be reached by an override.
                auto c = std::find_if(comps.begin(), comps.end(),
                                      [info](Component* x) { return x->type() == info; });
                if (c == comps.end()) {
                    report(*scope.origin, tp,
                           "object \"" + (path.empty() ? root->name() : path) + "\" has no " + type +
                               " to override");
                    continue;
                }
                if (!fields.is_object()) {
                    report(*scope.origin, tp, "expected an object of fields");
                    continue;
                }
                // These fields join the queue after the prefab's own, so binding sets the prefab's
                // value first and the override last: 3 in the prefab and 5 here ends as 5. With
                // nested instances the outermost override wins in the same way. "type" gets no
                // exception, as the key above already names it.
                queueFields(*c, *info, fields, tp, scope, false);
            }
        }
    }
}

// Checks the field names now but leaves the values to the binding passes, since a value may name
// an object not yet made. Class-wide fields go to a separate queue that bindStatics runs.
void SceneBuild::queueFields(Component* c, const TypeInfo& type, const json& fields, const std::string& ptr,
                             const Scope& scope, bool allowType) {
    for (const auto& [key, v] : fields.items()) {
        if (key == "type" && allowType) continue;
        if (key == "enabled") {
            // The object is dormant until the build commits, so this raises no hooks.
            if (v.is_boolean())
                c->setEnabled(v.get<bool>());
            else
                report(*scope.origin, at(ptr, key), "expected true or false");
            continue;
        }
        const FieldInfo* f = type.field(key);
        if (!f) {
            report(*scope.origin, at(ptr, key), type.name + " has no field \"" + key + "\"");
            continue;
        }
        (f->isStatic ? statics_ : fields_)
            .push_back({c, f, &v, at(ptr, key), scope.origin, c->object(), scope.tilde});
    }
}

// ---- pass two and three: fields -------------------------------------------------------------------

Object* SceneBuild::findRoot(const std::string& name) {
    // Filled at the first lookup, which comes during binding. By then instances have their final
    // names; filling it while objects are made would record the names from the prefab files and
    // miss later roots.
    if (rootByName_.empty())
        for (Object* r : roots_)
            rootByName_.emplace(r->name(), r);  // the first of a name wins, as in World::find
    // Roots of this build come before surviving objects of the same name.
    if (auto it = rootByName_.find(name); it != rootByName_.end()) return it->second;
    // Objects that survive scene loads (the ads manager, the music) can be named from any scene.
    for (Object* r : world_.roots())
        if (r->persistent() && r->name() == name) return r;
    return nullptr;
}

// Follows a path from the component's object (`carrier`), the prefab root (`tilde`) or the scene.
// "./Gun" is a child of the carrier, "~/Gun" a child of the prefab root, and "Canvas/Title" starts
// at the root object Canvas.
Object* SceneBuild::resolve(const std::string& path, Object* carrier, Object* tilde) {
    // As in a file system, ".." of a root is the scene, whose children are the roots: "../Canvas" from a
    // root.
    Object* cur = nullptr;
    // Tells the two meanings of a null `cur` apart: standing at the scene, or nothing found.
    bool atScene = false;
    std::size_t start = 0;
    for (bool first = true;; first = false) {
        std::size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty()) return nullptr;
        // Only sets the starting point; the chain below still handles the same segment, so a
        // leading ".." then moves up from the carrier.
        if (first && (part == "." || part == "..")) cur = carrier;
        if (first && part == "~") {
            cur = tilde;
        } else if (part == "..") {
            // Nothing lies above the scene, so a second ".." from a root fails.
            if (atScene || !cur) return nullptr;
            cur = cur->parent();
            atScene = !cur;
        } else if (part == ".") {
            if (!cur && !atScene) return nullptr;
        } else if (first || atScene) {
            // A plain first name is looked up among the roots, never among the carrier's children.
            // After ".." has reached the scene, the next name is a root as well.
            cur = findRoot(part);
            atScene = false;
        } else {
            cur = cur->findChild(part);
        }
        if (!cur && !atScene) return nullptr;
        // A path that ends at the scene, such as ".." from a root, returns null, because the scene
        // is not an object.
        if (slash == std::string::npos) return cur;
        start = slash + 1;
    }
}

namespace {
// Shared by both binding passes and restoreStatics(); in the latter the Binder drops the message.
template <class Ctx>
void setField(const FieldInfo& f, Component* c, const json& v, Ctx& ctx) {
    try {
        f.set(c, v, ctx);
    } catch (const std::exception& e) {
        // A field type's own converter should report, not throw; bad data must never stop the game.
        ctx.error(std::string("cannot set the field: ") + e.what());
    }
}
}  // namespace

void SceneBuild::bindFields() {
    Binder b(*this);
    // Queue order matters: when a field appears twice, the later entry is the one that stays.
    for (const PendingField& p : fields_) {
        b.carrier = p.carrier;
        b.tilde = p.tilde;
        b.origin = p.origin;
        b.pointer = p.pointer;
        setField(*p.field, p.component, *p.value, b);
    }
}

void SceneBuild::bindStatics() {
    Binder b(*this);
    for (const PendingField& p : statics_) {
        // The old value is saved only before the first write to a field. If it is 1 and the scene
        // sets 2 and then 5, a second save would record 2, and restoring would not bring back 1.
        bool saved = std::any_of(savedStatics_.begin(), savedStatics_.end(),
                                 [&](const auto& s) { return s.first == p.field; });
        if (!saved) savedStatics_.emplace_back(p.field, p.field->get(p.component));
        b.carrier = p.carrier;
        b.tilde = p.tilde;
        b.origin = p.origin;
        b.pointer = p.pointer;
        setField(*p.field, p.component, *p.value, b);
    }
}

void SceneBuild::restoreStatics() {
    // A restoring Binder looks paths up in the world, because roots_ still holds pointers to the
    // build's own objects.
    Binder quiet(*this, true);
    // A class-wide setter never touches the component, so none is passed: the build's are gone by now.
    for (auto it = savedStatics_.rbegin(); it != savedStatics_.rend(); ++it)
        setField(*it->first, nullptr, it->second, quiet);
    // With the list empty, a second call changes nothing.
    savedStatics_.clear();
}

}  // namespace kb
