#pragma once
// Describing script and component classes once, in code: fields and operations bound by name, so scene
// files, buttons, delayed calls and automation reach them without knowing the class.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/component.hpp"

namespace kb {

using json = nlohmann::json;

// What a scene load offers a field while it binds values: object paths, assets and error reports.
class BindContext {
public:
    virtual ~BindContext() = default;
    // An object by path from the scene root, or relative ("./Child") to the object being bound.
    virtual Object* resolveObject(const std::string& path) = 0;
    virtual Asset* resolveAsset(const std::string& kind, const std::string& name) = 0;
    virtual void error(const std::string& reason) = 0;  // at the current JSON pointer
    std::string pointer;
};

// A key as one step of a JSON pointer ("~" and "/" escaped), for error places.
std::string jsonPointerToken(std::string_view key);

// What a field names, for automation: an object, a component, an asset or a plain value.
struct Target {
    Object* object = nullptr;
    Component* component = nullptr;
    Asset* asset = nullptr;
    std::optional<json> plain;
    bool destroyed = false;
    bool found() const { return object || component || asset || plain || destroyed; }
};

template <class F, class = void>
struct FieldTraits;

struct FieldInfo {
    std::string name;
    bool isStatic = false;
    bool plain = false;  // int, float, bool or text: printable as state and settable by automation
    std::function<bool(Component*, const json&, BindContext&)> set;
    std::function<json(const Component*)> get;
    std::function<Target(const Component*, std::optional<std::size_t>)> target;
};

struct OperationInfo {
    std::string name;
    int arity = 0;
    // Converts a bound argument once, when the scene loads; false with a reason when it cannot.
    std::function<bool(const json&, std::string&)> checkArg;
    std::function<void(Component&, const json&)> call;
};

struct TypeInfo {
    std::string name;
    bool behaviour = false;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    const FieldInfo* field(const std::string& n) const;
    const OperationInfo* operation(const std::string& n) const;
};

class TypeRegistry {
public:
    static TypeRegistry& get();
    template <class T>
    TypeInfo& add(const std::string& name);
    const TypeInfo* find(const std::string& name) const;
    const TypeInfo* find(const std::type_index& t) const;
    std::vector<const TypeInfo*> all() const;

private:
    std::map<std::string, std::unique_ptr<TypeInfo>> byName_;
    std::map<std::type_index, TypeInfo*> byType_;
};

template <class T>
class Describer {
public:
    explicit Describer(TypeInfo& info) : info_(info) {}

    template <class F>
    void field(const std::string& name, F T::*member) {
        FieldInfo f;
        f.name = name;
        f.plain = FieldTraits<F>::plain;
        f.set = [member](Component* c, const json& j, BindContext& ctx) {
            return FieldTraits<F>::fromJson(j, static_cast<T*>(c)->*member, ctx);
        };
        f.get = [member](const Component* c) {
            return FieldTraits<F>::toJson(static_cast<const T*>(c)->*member);
        };
        f.target = [member](const Component* c, std::optional<std::size_t> i) {
            return FieldTraits<F>::target(static_cast<const T*>(c)->*member, i);
        };
        info_.fields.push_back(std::move(f));
    }

    // A class-wide field, shared by every instance and kept across scene loads.
    template <class F>
    void staticField(const std::string& name, F* ptr) {
        FieldInfo f;
        f.name = name;
        f.isStatic = true;
        f.plain = FieldTraits<F>::plain;
        f.set = [ptr](Component*, const json& j, BindContext& ctx) {
            return FieldTraits<F>::fromJson(j, *ptr, ctx);
        };
        f.get = [ptr](const Component*) { return FieldTraits<F>::toJson(*ptr); };
        f.target = [ptr](const Component*, std::optional<std::size_t> i) {
            return FieldTraits<F>::target(*ptr, i);
        };
        info_.fields.push_back(std::move(f));
    }

    void operation(const std::string& name, void (T::*fn)()) {
        OperationInfo op;
        op.name = name;
        op.arity = 0;
        op.checkArg = [](const json& j, std::string& why) {
            if (j.is_null()) return true;
            why = "takes no argument";
            return false;
        };
        op.call = [fn](Component& c, const json&) { (static_cast<T&>(c).*fn)(); };
        info_.operations.push_back(std::move(op));
    }

    template <class A>
    void operation(const std::string& name, void (T::*fn)(A)) {
        using V = std::remove_cvref_t<A>;
        static_assert(FieldTraits<V>::plain, "operations take at most one plain argument");
        OperationInfo op;
        op.name = name;
        op.arity = 1;
        op.checkArg = [](const json& j, std::string& why) {
            if (FieldTraits<V>::accepts(j)) return true;
            why = std::string("needs an argument of type ") + FieldTraits<V>::kind;
            return false;
        };
        op.call = [fn](Component& c, const json& j) {
            V v{};
            if (FieldTraits<V>::accepts(j)) FieldTraits<V>::convert(j, v);
            (static_cast<T&>(c).*fn)(v);
        };
        info_.operations.push_back(std::move(op));
    }

private:
    TypeInfo& info_;
};

template <class T>
TypeInfo& TypeRegistry::add(const std::string& name) {
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->behaviour = std::is_base_of_v<Behaviour, T>;
    info->create = [] { return std::make_unique<T>(); };
    Describer<T> d(*info);
    T::describe(d);
    TypeInfo* raw = info.get();
    byName_[name] = std::move(info);
    byType_[std::type_index(typeid(T))] = raw;
    return *raw;
}

template <class T>
TypeInfo& registerType(const std::string& name) {
    return TypeRegistry::get().add<T>(name);
}

// Calls a bound operation by name on a component; false when the type has no such operation.
bool callOperation(Component& c, const std::string& op, const json& arg = nullptr);

// ---- field traits ----------------------------------------------------------------------------------

template <class F>
struct PlainTraits {
    static constexpr bool plain = true;
    static bool fromJson(const json& j, F& out, BindContext& ctx) {
        if (!FieldTraits<F>::accepts(j)) {
            ctx.error(std::string("expected ") + FieldTraits<F>::kind);
            return false;
        }
        FieldTraits<F>::convert(j, out);
        return true;
    }
    static json toJson(const F& v) { return v; }
    static Target target(const F& v, std::optional<std::size_t>) {
        Target t;
        t.plain = json(v);
        return t;
    }
};

template <>
struct FieldTraits<int> : PlainTraits<int> {
    static constexpr const char* kind = "integer";
    static bool accepts(const json& j) {
        if (!j.is_number()) return false;
        double d = j.get<double>();
        // Whole numbers inside the 32-bit range only: a cast from outside it is undefined.
        return d >= -2147483648.0 && d <= 2147483647.0 && d == static_cast<double>(static_cast<long long>(d));
    }
    static void convert(const json& j, int& v) { v = static_cast<int>(j.get<double>()); }
};
template <>
struct FieldTraits<float> : PlainTraits<float> {
    static constexpr const char* kind = "number";
    static bool accepts(const json& j) { return j.is_number(); }
    static void convert(const json& j, float& v) { v = j.get<float>(); }
};
template <>
struct FieldTraits<double> : PlainTraits<double> {
    static constexpr const char* kind = "number";
    static bool accepts(const json& j) { return j.is_number(); }
    static void convert(const json& j, double& v) { v = j.get<double>(); }
};
template <>
struct FieldTraits<bool> : PlainTraits<bool> {
    static constexpr const char* kind = "boolean";
    static bool accepts(const json& j) { return j.is_boolean(); }
    static void convert(const json& j, bool& v) { v = j.get<bool>(); }
};
template <>
struct FieldTraits<std::string> : PlainTraits<std::string> {
    static constexpr const char* kind = "text";
    static bool accepts(const json& j) { return j.is_string(); }
    static void convert(const json& j, std::string& v) { v = j.get<std::string>(); }
};

json vecToJson(const float* v, int n);
bool vecFromJson(const json& j, float* v, int n, BindContext& ctx);

template <>
struct FieldTraits<glm::vec3> {
    static constexpr bool plain = false;
    static bool fromJson(const json& j, glm::vec3& v, BindContext& ctx) {
        return vecFromJson(j, &v.x, 3, ctx);
    }
    static json toJson(const glm::vec3& v) { return vecToJson(&v.x, 3); }
    static Target target(const glm::vec3& v, std::optional<std::size_t>) {
        Target t;
        t.plain = toJson(v);
        return t;
    }
};
template <>
struct FieldTraits<glm::vec4> {
    static constexpr bool plain = false;
    static bool fromJson(const json& j, glm::vec4& v, BindContext& ctx) {
        return vecFromJson(j, &v.x, 4, ctx);
    }
    static json toJson(const glm::vec4& v) { return vecToJson(&v.x, 4); }
    static Target target(const glm::vec4& v, std::optional<std::size_t>) {
        Target t;
        t.plain = toJson(v);
        return t;
    }
};

json objectRefJson(Object* o, bool wasSet);

template <>
struct FieldTraits<ObjectRef> {
    static constexpr bool plain = false;
    static bool fromJson(const json& j, ObjectRef& out, BindContext& ctx) {
        if (j.is_null()) {
            out = nullptr;
            return true;
        }
        if (!j.is_string()) {
            ctx.error("expected an object path");
            return false;
        }
        Object* o = ctx.resolveObject(j.get<std::string>());
        if (!o) {
            ctx.error("no object \"" + j.get<std::string>() + "\"");
            return false;
        }
        out = ObjectRef(o);
        return true;
    }
    static json toJson(const ObjectRef& r) { return objectRefJson(r.get(), r.wasSet()); }
    static Target target(const ObjectRef& r, std::optional<std::size_t>) {
        Target t;
        t.object = r.get();
        t.destroyed = !t.object && r.wasSet();
        if (!r.wasSet()) t.plain = json(nullptr);
        return t;
    }
};

std::string componentTypeName(const std::type_info& t);

template <class C>
struct FieldTraits<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static constexpr bool plain = false;
    static bool fromJson(const json& j, Ref<C>& out, BindContext& ctx) {
        if (j.is_null()) {
            out = nullptr;
            return true;
        }
        if (!j.is_string()) {
            ctx.error("expected an object path");
            return false;
        }
        Object* o = ctx.resolveObject(j.get<std::string>());
        if (!o) {
            ctx.error("no object \"" + j.get<std::string>() + "\"");
            return false;
        }
        C* c = o->getComponent<C>();
        if (!c) {
            ctx.error("object \"" + j.get<std::string>() + "\" has no " + componentTypeName(typeid(C)));
            return false;
        }
        out = Ref<C>(c);
        return true;
    }
    static json toJson(const Ref<C>& r) { return objectRefJson(r ? r.get()->object() : nullptr, r.wasSet()); }
    static Target target(const Ref<C>& r, std::optional<std::size_t>) {
        Target t;
        t.component = r.get();
        t.destroyed = !t.component && r.wasSet();
        if (!r.wasSet()) t.plain = json(nullptr);
        return t;
    }
};

template <class A>
struct FieldTraits<A*, std::enable_if_t<std::is_base_of_v<Asset, A>>> {
    static constexpr bool plain = false;
    static bool fromJson(const json& j, A*& out, BindContext& ctx) {
        if (j.is_null()) {
            out = nullptr;
            return true;
        }
        if (!j.is_string()) {
            ctx.error(std::string("expected the name of a ") + A::kKind);
            return false;
        }
        out = dynamic_cast<A*>(ctx.resolveAsset(A::kKind, j.get<std::string>()));
        if (!out) {
            ctx.error(std::string("no ") + A::kKind + " \"" + j.get<std::string>() + "\"");
            return false;
        }
        return true;
    }
    static json toJson(A* a) { return a ? json(a->name()) : json(nullptr); }
    static Target target(A* a, std::optional<std::size_t>) {
        Target t;
        t.asset = a;
        if (!a) t.plain = json(nullptr);
        return t;
    }
};

template <class E>
struct FieldTraits<std::vector<E>> {
    static constexpr bool plain = false;
    static bool fromJson(const json& j, std::vector<E>& out, BindContext& ctx) {
        if (!j.is_array()) {
            ctx.error("expected an array");
            return false;
        }
        out.clear();
        out.resize(j.size());
        bool ok = true;
        std::string base = ctx.pointer;
        for (std::size_t i = 0; i < j.size(); ++i) {
            ctx.pointer = base + "/" + std::to_string(i);
            ok = FieldTraits<E>::fromJson(j[i], out[i], ctx) && ok;
        }
        ctx.pointer = base;
        return ok;
    }
    static json toJson(const std::vector<E>& v) {
        json a = json::array();
        for (const auto& e : v) a.push_back(FieldTraits<E>::toJson(e));
        return a;
    }
    static Target target(const std::vector<E>& v, std::optional<std::size_t> i) {
        if (!i) {
            Target t;
            t.plain = toJson(v);
            return t;
        }
        if (*i >= v.size()) return Target{};
        return FieldTraits<E>::target(v[*i], std::nullopt);
    }
};

}  // namespace kb
