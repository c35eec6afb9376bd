#pragma once
// Describing script and component classes once, in code: fields and operations bound by name, so scene
// files, buttons, delayed calls and automation reach them without knowing the class. This header keeps
// the JSON library out: a field is its address and a codec, and the codecs' JSON side lives in
// engine/core/field_json.hpp, which only scene loading, automation and the codecs' own files include.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/component.hpp"

namespace kb {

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

// How one kind of field value is read from scene data, shown and set by automation (field_json.hpp).
class FieldCodec;
// What a field names, for automation (field_json.hpp).
struct Target;

// FieldTraits<F>::codec() is the codec of a field of type F; `plain` says whether F is an int, number,
// boolean or text (or a kind written as one), which operations can take as their argument.
template <class F, class = void>
struct FieldTraits;

struct FieldInfo {
    std::string name;
    bool isStatic = false;
    bool plain = false;  // int, float, bool or text: printable as state and settable by automation
    const FieldCodec* codec = nullptr;
    // Where the value lives; a class-wide field ignores the component, which may then be null.
    std::function<void*(const Component*)> address;
    // The JSON side (field_json.cpp): set from scene data, read back, and what the value names.
    bool set(Component* c, const nlohmann::json& j, BindContext& ctx) const;
    nlohmann::json get(const Component* c) const;
    Target target(const Component* c, std::optional<std::size_t> index) const;
};

struct OperationInfo {
    std::string name;
    int arity = 0;
    const FieldCodec* argument = nullptr;  // how the argument converts (arity 1)
    // Calls the operation; an argument that does not convert becomes the type's default.
    std::function<void(Component&, const nlohmann::json&)> call;
    // Converts a bound argument once, when the scene loads; false with a reason when it cannot.
    bool checkArg(const nlohmann::json& j, std::string& why) const;
};

// Converts an operation's argument into *out (a value of the codec's type); leaves it when it does not
// convert.
void convertArgument(const FieldCodec& codec, const nlohmann::json& j, void* out);

struct TypeInfo {
    std::string name;
    bool behaviour = false;
    bool body = false;  // puts a body or collider into the physics world; scene files limit how many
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
        add(name, false, FieldTraits<F>::plain, FieldTraits<F>::codec(),
            [member](const Component* c) -> void* {
                return const_cast<F*>(&(static_cast<const T*>(c)->*member));
            });
    }

    // A class-wide field, shared by every instance and kept across scene loads.
    template <class F>
    void staticField(const std::string& name, F* ptr) {
        add(name, true, FieldTraits<F>::plain, FieldTraits<F>::codec(),
            [ptr](const Component*) -> void* { return ptr; });
    }

    void operation(const std::string& name, void (T::*fn)()) {
        OperationInfo op;
        op.name = name;
        op.call = [fn](Component& c, const nlohmann::json&) { (static_cast<T&>(c).*fn)(); };
        info_.operations.push_back(std::move(op));
    }

    template <class A>
    void operation(const std::string& name, void (T::*fn)(A)) {
        using V = std::remove_cvref_t<A>;
        static_assert(FieldTraits<V>::plain, "operations take at most one plain argument");
        OperationInfo op;
        op.name = name;
        op.arity = 1;
        op.argument = &FieldTraits<V>::codec();
        op.call = [fn](Component& c, const nlohmann::json& j) {
            V v{};
            convertArgument(FieldTraits<V>::codec(), j, &v);
            (static_cast<T&>(c).*fn)(v);
        };
        info_.operations.push_back(std::move(op));
    }

private:
    void add(const std::string& name, bool isStatic, bool plain, const FieldCodec& codec,
             std::function<void*(const Component*)> address) {
        FieldInfo f;
        f.name = name;
        f.isStatic = isStatic;
        f.plain = plain;
        f.codec = &codec;
        f.address = std::move(address);
        info_.fields.push_back(std::move(f));
    }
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
bool callOperation(Component& c, const std::string& op, const nlohmann::json& arg);
bool callOperation(Component& c, const std::string& op);

// ---- codecs of the engine's own field types ------------------------------------------------------
// Each is made once and lives for the whole run; the templates below build theirs from a few plain
// functions, so no JSON is needed to describe a class.

std::string componentTypeName(const std::type_info& t);

#define KB_PLAIN_FIELD(F)                   \
    template <>                             \
    struct FieldTraits<F> {                 \
        static constexpr bool plain = true; \
        static const FieldCodec& codec();   \
    }
KB_PLAIN_FIELD(int);
KB_PLAIN_FIELD(float);
KB_PLAIN_FIELD(double);
KB_PLAIN_FIELD(bool);
KB_PLAIN_FIELD(std::string);
#undef KB_PLAIN_FIELD

template <>
struct FieldTraits<glm::vec3> {
    static constexpr bool plain = false;
    static const FieldCodec& codec();
};
template <>
struct FieldTraits<glm::vec4> {
    static constexpr bool plain = false;
    static const FieldCodec& codec();
};
template <>
struct FieldTraits<ObjectRef> {
    static constexpr bool plain = false;
    static const FieldCodec& codec();
};

// A reference to a component of one type: set from an object path whose object has one.
struct ComponentRefAccess {
    const std::type_info* type;
    Component* (*find)(Object*);     // the object's component of this type, or null
    Component* (*get)(const void*);  // what the field holds now
    bool (*wasSet)(const void*);     // whether it was ever set (a destroyed target still was)
    void (*set)(void*, Component*);
};
const FieldCodec& componentRefCodec(const ComponentRefAccess& access);

template <class C>
struct FieldTraits<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static constexpr bool plain = false;
    static const FieldCodec& codec() {
        static const FieldCodec& c = componentRefCodec(ComponentRefAccess{
            &typeid(C),
            [](Object* o) -> Component* { return o->getComponent<C>(); },
            [](const void* v) -> Component* { return static_cast<const Ref<C>*>(v)->get(); },
            [](const void* v) { return static_cast<const Ref<C>*>(v)->wasSet(); },
            [](void* v, Component* p) { *static_cast<Ref<C>*>(v) = Ref<C>(static_cast<C*>(p)); },
        });
        return c;
    }
};

// An asset of one kind, named in scene data.
struct AssetAccess {
    const char* kind;
    Asset* (*get)(const void*);
    bool (*set)(void*, Asset*);  // false when the asset is of another class
};
const FieldCodec& assetCodec(const AssetAccess& access);

template <class A>
struct FieldTraits<A*, std::enable_if_t<std::is_base_of_v<Asset, A>>> {
    static constexpr bool plain = false;
    static const FieldCodec& codec() {
        static const FieldCodec& c = assetCodec(AssetAccess{
            A::kKind,
            [](const void* v) -> Asset* { return *static_cast<A* const*>(v); },
            [](void* v, Asset* a) {
                A* p = dynamic_cast<A*>(a);
                *static_cast<A**>(v) = p;
                return p != nullptr;
            },
        });
        return c;
    }
};

// A list of values of one field type.
struct ListAccess {
    const FieldCodec* element;
    std::size_t (*size)(const void*);
    void (*reset)(void*, std::size_t);  // clears the list to n default elements
    void* (*at)(const void*, std::size_t);
};
const FieldCodec& listCodec(const ListAccess& access);

template <class E>
struct FieldTraits<std::vector<E>> {
    static constexpr bool plain = false;
    static const FieldCodec& codec() {
        static const FieldCodec& c = listCodec(ListAccess{
            &FieldTraits<E>::codec(),
            [](const void* v) { return static_cast<const std::vector<E>*>(v)->size(); },
            [](void* v, std::size_t n) {
                auto& list = *static_cast<std::vector<E>*>(v);
                list.clear();
                list.resize(n);
            },
            [](const void* v, std::size_t i) -> void* {
                return const_cast<E*>(&(*static_cast<const std::vector<E>*>(v))[i]);
            },
        });
        return c;
    }
};

// A field holding one of a few names, written as text in scene data; an enum lists its names, in the
// order of its values, in enumNames().
struct EnumAccess {
    const char* const* names;
    std::size_t count;
    int (*get)(const void*);
    void (*set)(void*, int);
};
const FieldCodec& enumCodec(const EnumAccess& access);

template <class E>
struct EnumFieldTraits {
    static constexpr bool plain = false;
    static const FieldCodec& codec() {
        static const FieldCodec& c = enumCodec(EnumAccess{
            enumNames(E{}).data(),
            enumNames(E{}).size(),
            [](const void* v) { return static_cast<int>(*static_cast<const E*>(v)); },
            [](void* v, int i) { *static_cast<E*>(v) = static_cast<E>(i); },
        });
        return c;
    }
};

}  // namespace kb
