#pragma once
// The JSON side of described fields: how scene data sets a field, how automation reads one back and
// what it names. Only scene loading, automation and the files that define a field type's codec include
// this; everything else describes its classes through meta.hpp without the JSON library.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/meta.hpp"

namespace kb {

using json = nlohmann::json;

// What a field names, for automation: an object, a component, an asset or a plain value.
struct Target {
    Object* object = nullptr;
    Component* component = nullptr;
    Asset* asset = nullptr;
    std::optional<json> plain;
    bool destroyed = false;
    bool found() const { return object || component || asset || plain || destroyed; }
};

class FieldCodec {
public:
    virtual ~FieldCodec() = default;
    // For plain codecs: what the value is called in errors ("integer") and whether j converts.
    virtual const char* kind() const { return ""; }
    virtual bool accepts(const json& /*j*/) const { return false; }
    // Sets *value from scene data; false after reporting every problem through ctx.
    virtual bool fromJson(const json& j, void* value, BindContext& ctx) const = 0;
    virtual json toJson(const void* value) const = 0;
    // What the value names; `index` picks an element of a list. By default the value as JSON.
    virtual Target target(const void* value, std::optional<std::size_t> index) const;
};

// A codec made from a struct of static functions over F: fromJson(j, F&, ctx), toJson(const F&) and,
// optionally, target(const F&, index), accepts(j) and kind.
template <class F, class J>
class CodecOf : public FieldCodec {
public:
    const char* kind() const override {
        if constexpr (requires { J::kind; })
            return J::kind;
        else
            return "";
    }
    bool accepts(const json& j) const override {
        if constexpr (requires { J::accepts(j); })
            return J::accepts(j);
        else
            return false;
    }
    bool fromJson(const json& j, void* value, BindContext& ctx) const override {
        return J::fromJson(j, *static_cast<F*>(value), ctx);
    }
    json toJson(const void* value) const override { return J::toJson(*static_cast<const F*>(value)); }
    Target target(const void* value, std::optional<std::size_t> index) const override {
        if constexpr (requires(const F& f) { J::target(f, index); })
            return J::target(*static_cast<const F*>(value), index);
        else
            return FieldCodec::target(value, index);
    }
};

template <class F, class J>
const FieldCodec& codecOf() {
    static const CodecOf<F, J> c;
    return c;
}

// A plain value (number, boolean, text) with accepts() and convert(): anything else is an error that
// names the kind expected.
template <class F, class J>
struct PlainJson {
    static bool fromJson(const json& j, F& out, BindContext& ctx) {
        if (!J::accepts(j)) {
            ctx.error(std::string("expected ") + J::kind);
            return false;
        }
        J::convert(j, out);
        return true;
    }
    static json toJson(const F& v) { return v; }
};

// The JSON of the engine's own field types, for codecs that build on them.
struct ObjectRefJson {
    static bool fromJson(const json& j, ObjectRef& out, BindContext& ctx);
    static json toJson(const ObjectRef& r);
    static Target target(const ObjectRef& r, std::optional<std::size_t>);
};

json vecToJson(const float* v, int n);
bool vecFromJson(const json& j, float* v, int n, BindContext& ctx);
json objectRefJson(Object* o, bool wasSet);
// An asset as automation shows it: its name, or null.
json assetJson(const Asset* a);

// The JSON of a value of a described field type.
template <class F>
json toJson(const F& v) {
    return FieldTraits<F>::codec().toJson(&v);
}

}  // namespace kb
