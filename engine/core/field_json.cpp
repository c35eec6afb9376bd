/*
 * Moves values between JSON and component fields, and calls operations by name. A FieldInfo finds
 * its field's address in a component and leaves the work to a FieldCodec, which treats that
 * address as one C++ type. When reading, a codec reports what is wrong through the BindContext and
 * returns false; target() describes a value as an object, component, asset or plain JSON.
 * Component, asset, list and enum codecs each wrap an access record and are stored by keep(),
 * while the plain types share one codec per type.
 */
#include "engine/core/field_json.hpp"

#include <deque>
#include <mutex>

#include "engine/core/shown_state.hpp"

namespace kb {

// ---- fields and operations -------------------------------------------------------------------------

bool FieldInfo::set(Component* c, const json& j, BindContext& ctx) const {
    return codec->fromJson(j, address(c), ctx);
}

json FieldInfo::get(const Component* c) const {
    return codec->toJson(address(c));
}

Target FieldInfo::target(const Component* c, std::optional<std::size_t> index) const {
    return codec->target(address(c), index);
}

bool OperationInfo::checkArg(const json& j, std::string& why) const {
    // With arity 0 only null passes and `argument` is not looked at; with any other arity it must
    // be set. `why` is written only on refusal.
    if (arity == 0) {
        if (j.is_null()) return true;
        why = "takes no argument";
        return false;
    }
    if (argument->accepts(j)) return true;
    why = std::string("needs an argument of type ") + argument->kind();
    return false;
}

namespace {
// Converting an argument reports nothing: checkArg has said what is wrong when the scene loaded.
class SilentContext : public BindContext {
public:
    Object* resolveObject(const std::string&) override { return nullptr; }
    Asset* resolveAsset(const std::string&, const std::string&) override { return nullptr; }
    void error(const std::string&) override {}
};
}  // namespace

void convertArgument(const FieldCodec& codec, const json& j, void* out) {
    // A value the codec refuses leaves `out` untouched, so whatever the caller put there stands.
    if (!codec.accepts(j)) return;
    SilentContext ctx;
    codec.fromJson(j, out, ctx);
}

// True means the operation was found and called. The argument is not checked here; checkArg() is
// the separate step for that.
bool callOperation(Component& c, const std::string& op, const json& arg) {
    const TypeInfo* t = c.type();
    const OperationInfo* o = t ? t->operation(op) : nullptr;
    if (!o) return false;
    o->call(c, arg);
    return true;
}

bool callOperation(Component& c, const std::string& op) {
    // Null is what checkArg() expects for an operation that takes no argument.
    return callOperation(c, op, json(nullptr));
}

// The fallback for values that refer to nothing else: the target is the value's own JSON, and the
// index is ignored.
Target FieldCodec::target(const void* value, std::optional<std::size_t>) const {
    Target t;
    t.plain = toJson(value);
    return t;
}

// ---- state shown by `print` --------------------------------------------------------------------------

json assetState(const Asset& a) {
    return {{"name", a.name()}, {"kind", a.kind()}};
}

// ---- the engine's own field types -------------------------------------------------------------------

namespace {

struct IntJson : PlainJson<int, IntJson> {
    static constexpr const char* kind = "integer";
    static bool accepts(const json& j) {
        if (!j.is_number()) return false;
        // 3.0 passes and 3.5 does not. The range tests come first, so the cast to long long is
        // reached only by values that fit; 2147483648 stops before it.
        double d = j.get<double>();
        // Whole numbers inside the 32-bit range only: a cast from outside it is undefined.
        return d >= -2147483648.0 && d <= 2147483647.0 && d == static_cast<double>(static_cast<long long>(d));
    }
    // Casts without a check of its own, so it relies on accepts() having passed.
    static void convert(const json& j, int& v) { v = static_cast<int>(j.get<double>()); }
};
struct FloatJson : PlainJson<float, FloatJson> {
    static constexpr const char* kind = "number";
    static bool accepts(const json& j) { return j.is_number(); }
    static void convert(const json& j, float& v) { v = j.get<float>(); }
};
struct DoubleJson : PlainJson<double, DoubleJson> {
    static constexpr const char* kind = "number";
    static bool accepts(const json& j) { return j.is_number(); }
    static void convert(const json& j, double& v) { v = j.get<double>(); }
};
struct BoolJson : PlainJson<bool, BoolJson> {
    static constexpr const char* kind = "boolean";
    static bool accepts(const json& j) { return j.is_boolean(); }
    static void convert(const json& j, bool& v) { v = j.get<bool>(); }
};
struct TextJson : PlainJson<std::string, TextJson> {
    static constexpr const char* kind = "text";
    static bool accepts(const json& j) { return j.is_string(); }
    static void convert(const json& j, std::string& v) { v = j.get<std::string>(); }
};

// Treats the vector as N floats in a row beginning at x, so N must not exceed the number of its
// components.
template <class V, int N>
struct VecJson {
    static bool fromJson(const json& j, V& v, BindContext& ctx) { return vecFromJson(j, &v.x, N, ctx); }
    static json toJson(const V& v) { return vecToJson(&v.x, N); }
};

// An object path from scene data into *out: null names nothing, any other value must name an object.
// False after reporting what is wrong.
bool objectAt(const json& j, BindContext& ctx, Object*& out) {
    // Cleared first, so a failure leaves no old pointer behind. Null input also gives a null
    // `out`, so callers must go by the return value to tell a reference to nothing from an error.
    out = nullptr;
    if (j.is_null()) return true;
    if (!j.is_string()) {
        ctx.error("expected an object path");
        return false;
    }
    out = ctx.resolveObject(j.get<std::string>());
    if (!out) {
        ctx.error("no object \"" + j.get<std::string>() + "\"");
        return false;
    }
    return true;
}

// Codecs made at run time for one template argument each (a component type, an asset class, a list's
// element, an enum's names); kept for the whole run.
template <class C, class A>
const FieldCodec& keep(const A& access) {
    // Each pair of C and A has its own mutex and deque. A deque leaves its elements in place when
    // it grows at the end, so references handed out earlier stay valid; a vector would move them.
    // Each call stores a new codec, even for an access equal to an earlier one.
    static std::mutex m;
    static std::deque<C> made;
    std::lock_guard lock(m);
    return made.emplace_back(access);
}

class ComponentRefCodec : public FieldCodec {
public:
    explicit ComponentRefCodec(const ComponentRefAccess& a) : a_(a) {}
    bool fromJson(const json& j, void* value, BindContext& ctx) const override {
        Object* o = nullptr;
        if (!objectAt(j, ctx, o)) return false;
        // Null is a valid value and clears the reference. The failures before and after this
        // return without calling set(), so the field keeps what it had.
        if (!o) {
            a_.set(value, nullptr);
            return true;
        }
        Component* c = a_.find(o);
        if (!c) {
            // Reading j as a string cannot fail here, because objectAt() yields an object only for
            // a string.
            ctx.error("object \"" + j.get<std::string>() + "\" has no " + componentTypeName(*a_.type));
            return false;
        }
        a_.set(value, c);
        return true;
    }
    json toJson(const void* value) const override {
        Component* c = a_.get(value);
        // Writes the path of the object that holds the component, which is the form fromJson()
        // reads.
        return objectRefJson(c ? c->object() : nullptr, a_.wasSet(value));
    }
    Target target(const void* value, std::optional<std::size_t>) const override {
        Target t;
        t.component = a_.get(value);
        t.destroyed = !t.component && a_.wasSet(value);
        if (!a_.wasSet(value)) t.plain = json(nullptr);
        return t;
    }

private:
    ComponentRefAccess a_;
};

class AssetCodec : public FieldCodec {
public:
    explicit AssetCodec(const AssetAccess& a) : a_(a) {}
    bool fromJson(const json& j, void* value, BindContext& ctx) const override {
        if (j.is_null()) {
            a_.set(value, nullptr);
            return true;
        }
        if (!j.is_string()) {
            ctx.error(std::string("expected the name of a ") + a_.kind);
            return false;
        }
        // Lookup and storing are judged together: a false from set() is reported as there being no
        // such asset.
        if (!a_.set(value, ctx.resolveAsset(a_.kind, j.get<std::string>()))) {
            ctx.error(std::string("no ") + a_.kind + " \"" + j.get<std::string>() + "\"");
            return false;
        }
        return true;
    }
    json toJson(const void* value) const override {
        Asset* a = a_.get(value);
        return a ? json(a->name()) : json(nullptr);
    }
    Target target(const void* value, std::optional<std::size_t>) const override {
        Target t;
        t.asset = a_.get(value);
        if (!t.asset) t.plain = json(nullptr);
        return t;
    }

private:
    AssetAccess a_;
};

class ListCodec : public FieldCodec {
public:
    explicit ListCodec(const ListAccess& a) : a_(a) {}
    bool fromJson(const json& j, void* value, BindContext& ctx) const override {
        if (!j.is_array()) {
            ctx.error("expected an array");
            return false;
        }
        // reset() gets the new size first, because each element is then read straight into its
        // place at(value, i). Input that is not an array has returned by now and leaves the list
        // alone.
        a_.reset(value, j.size());
        bool ok = true;
        // Errors point at the element: with the pointer at "/clips", the second element reports
        // under "/clips/1". The caller's pointer is put back after the loop.
        std::string base = ctx.pointer;
        for (std::size_t i = 0; i < j.size(); ++i) {
            ctx.pointer = base + "/" + std::to_string(i);
            // The element is read before `ok` is tested, so a bad one does not stop the rest and
            // the errors of all elements are reported in one go.
            ok = a_.element->fromJson(j[i], a_.at(value, i), ctx) && ok;
        }
        ctx.pointer = base;
        return ok;
    }
    json toJson(const void* value) const override {
        json list = json::array();
        for (std::size_t i = 0, n = a_.size(value); i < n; ++i)
            list.push_back(a_.element->toJson(a_.at(value, i)));
        return list;
    }
    Target target(const void* value, std::optional<std::size_t> index) const override {
        // Without an index the whole list is described as plain JSON. An index past the end gives
        // an empty Target, and a valid one gives the element's own target, so an entry in a list
        // of references leads to the thing it refers to.
        if (!index) return FieldCodec::target(value, index);
        if (*index >= a_.size(value)) return Target{};
        return a_.element->target(a_.at(value, *index), std::nullopt);
    }

private:
    ListAccess a_;
};

class EnumCodec : public FieldCodec {
public:
    explicit EnumCodec(const EnumAccess& a) : a_(a) {}
    bool fromJson(const json& j, void* value, BindContext& ctx) const override {
        if (j.is_string()) {
            // The position of a name is the enum's value, so the names must stand in the order of
            // the enumerators, counted from 0 without gaps.
            for (std::size_t i = 0; i < a_.count; ++i) {
                if (j.get_ref<const std::string&>() == a_.names[i]) {
                    a_.set(value, static_cast<int>(i));
                    return true;
                }
            }
        }
        // Reached by a value that is not text and by an unknown name alike. With the names "low"
        // and "high" the message is: expected one of "low", "high".
        std::string list;
        for (std::size_t i = 0; i < a_.count; ++i)
            list += std::string(list.empty() ? "" : ", ") + "\"" + a_.names[i] + "\"";
        ctx.error("expected one of " + list);
        return false;
    }
    json toJson(const void* value) const override {
        // Indexes the names directly, so the stored value must lie from 0 to count - 1.
        return a_.names[static_cast<std::size_t>(a_.get(value))];
    }

private:
    EnumAccess a_;
};

}  // namespace

const FieldCodec& FieldTraits<int>::codec() {
    return codecOf<int, IntJson>();
}
const FieldCodec& FieldTraits<float>::codec() {
    return codecOf<float, FloatJson>();
}
const FieldCodec& FieldTraits<double>::codec() {
    return codecOf<double, DoubleJson>();
}
const FieldCodec& FieldTraits<bool>::codec() {
    return codecOf<bool, BoolJson>();
}
const FieldCodec& FieldTraits<std::string>::codec() {
    return codecOf<std::string, TextJson>();
}
const FieldCodec& FieldTraits<glm::vec3>::codec() {
    return codecOf<glm::vec3, VecJson<glm::vec3, 3>>();
}
const FieldCodec& FieldTraits<glm::vec4>::codec() {
    return codecOf<glm::vec4, VecJson<glm::vec4, 4>>();
}
const FieldCodec& FieldTraits<ObjectRef>::codec() {
    return codecOf<ObjectRef, ObjectRefJson>();
}

// The access record is copied into the codec, so the caller's own need not outlive this call.
const FieldCodec& componentRefCodec(const ComponentRefAccess& access) {
    return keep<ComponentRefCodec>(access);
}
const FieldCodec& assetCodec(const AssetAccess& access) {
    return keep<AssetCodec>(access);
}
const FieldCodec& listCodec(const ListAccess& access) {
    return keep<ListCodec>(access);
}
const FieldCodec& enumCodec(const EnumAccess& access) {
    return keep<EnumCodec>(access);
}

bool ObjectRefJson::fromJson(const json& j, ObjectRef& out, BindContext& ctx) {
    Object* o = nullptr;
    if (!objectAt(j, ctx, o)) return false;
    // Assigned only once the path has been accepted, so a bad path leaves the old reference in
    // place.
    out = o ? ObjectRef(o) : ObjectRef(nullptr);
    return true;
}

json ObjectRefJson::toJson(const ObjectRef& r) {
    return objectRefJson(r.get(), r.wasSet());
}

Target ObjectRefJson::target(const ObjectRef& r, std::optional<std::size_t>) {
    Target t;
    t.object = r.get();
    // A null get() alone cannot tell a destroyed object from a reference that was never set, so
    // wasSet() decides between them.
    t.destroyed = !t.object && r.wasSet();
    if (!r.wasSet()) t.plain = json(nullptr);
    return t;
}

json vecToJson(const float* v, int n) {
    json a = json::array();
    for (int i = 0; i < n; ++i) a.push_back(v[i]);
    return a;
}

bool vecFromJson(const json& j, float* v, int n, BindContext& ctx) {
    // The length must match exactly: [1, 2] is refused for three components before any is written.
    if (!j.is_array() || static_cast<int>(j.size()) != n) {
        ctx.error("expected an array of " + std::to_string(n) + " numbers");
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!j[i].is_number()) {
            ctx.error("expected an array of " + std::to_string(n) + " numbers");
            return false;
        }
        v[i] = j[i].get<float>();
    }
    return true;
}

json assetJson(const Asset* a) {
    return a ? json(a->name()) : json(nullptr);
}

json objectRefJson(Object* o, bool wasSet) {
    // A live object comes first, so `wasSet` matters only when `o` is null: true then gives
    // {"destroyed": true} and false gives null.
    if (o) return o->path();
    if (wasSet) return json{{"destroyed", true}};
    return nullptr;
}

}  // namespace kb
