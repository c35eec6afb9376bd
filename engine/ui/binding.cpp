/*
 * Resolves a target, type and operation name to one live component, checks the argument once, and
 * later calls the operation by name. Scene JSON enters through bindFromJson, which reads the keys
 * and finds the object, then hands them to bind, where the widget's Passes mode decides which
 * argument is acceptable. invoke relies on what bind stored, so a binding must be bound before it
 * can call anything. The codecs at the end give the three binding classes the same reading,
 * writing and target lookup.
 */
#include "engine/ui/binding.hpp"

#include "engine/core/field_json.hpp"
#include "engine/platform/log.hpp"

namespace kb {

namespace {

std::string inQuotes(const std::string& s) {
    return "\"" + s + "\"";
}

}  // namespace

// Members are assigned only after every check has passed, so a failed bind leaves an earlier
// binding intact.
bool OperationBinding::bind(Object* target, const std::string& type, const std::string& operation,
                            const nlohmann::json& arg, BindProblem* problem) {
    auto fail = [problem](const char* key, std::string why) {
        if (problem) *problem = BindProblem{key, std::move(why)};
        return false;
    };
    if (!target) return fail("target", "no target object");
    const std::string where = inQuotes(target->path());

    Component* found = nullptr;
    const OperationInfo* op = nullptr;
    if (!type.empty()) {
        for (Component* c : target->components()) {
            if (c->type() && c->type()->name == type) {
                found = c;
                break;
            }
        }
        if (!found) return fail("type", "object " + where + " has no " + type);
        // Only the first component of that type is asked; a second one of the same type is never
        // tried.
        op = found->type()->operation(operation);
        if (!op) return fail("operation", "no operation " + inQuotes(operation) + " on " + type);
    } else {
        for (Component* c : target->components()) {
            // The assignment in the condition keeps op and found in step: found is set only when
            // op is non-null, so testing found below covers both.
            if (c->type() && (op = c->type()->operation(operation))) {
                found = c;
                break;
            }
        }
        if (!found)
            return fail("operation", "no component on " + where + " has an operation " + inQuotes(operation));
    }

    const std::string what = "operation " + inQuotes(operation) + " on " + found->type()->name;
    std::string why;
    switch (passes_) {
        case Passes::Nothing:
            if (!op->checkArg(arg, why)) return fail("arg", what + " " + why);
            break;
        case Passes::Number:
            if (!arg.is_null())
                return fail("arg", "a slider passes its own value to the operation; remove \"arg\"");
            // A fractional sample, so an operation taking a whole number is refused too. One that takes
            // nothing reads the slider itself, as the settings panels' volume and steering sliders do.
            if (op->arity > 1 || (op->arity == 1 && !op->checkArg(0.5, why)))
                return fail("operation", what + " must take one number (the slider's value) or nothing");
            break;
        case Passes::TextOrNothing:
            if (!arg.is_null())
                return fail("arg", "an input field passes its own text to the operation; remove \"arg\"");
            if (op->arity == 1 && !op->checkArg("", why))
                return fail("operation", what + " must take one text (the field's text) or nothing");
            break;
    }

    component_ = Ref<Component>(found);
    targetPath_ = target->path();
    type_ = found->type()->name;
    operation_ = operation;
    // JSON null and no argument are stored alike, as an empty pointer. Copies of a binding share
    // the one immutable value.
    arg_ = arg.is_null() ? nullptr : std::make_shared<const nlohmann::json>(arg);
    arity_ = op->arity;
    return true;
}

bool OperationBinding::bind(Object* target, const std::string& type, const std::string& operation) {
    return bind(target, type, operation, nlohmann::json(nullptr));
}

const nlohmann::json& OperationBinding::arg() const {
    // Static because the function returns a reference, which must outlive the call.
    static const nlohmann::json kNone;
    return arg_ ? *arg_ : kNone;
}

void OperationBinding::invoke() const {
    invoke(nlohmann::json(nullptr));
}

void OperationBinding::invoke(const nlohmann::json& overrideArg) const {
    Component* c = component_.get();
    if (!c) {
        if (component_.wasSet())
            Log::warn(inQuotes(operation_) + " not called: " + type_ + " on " + inQuotes(targetPath_) +
                      " was destroyed");
        else
            Log::warn("an operation binding that names nothing was invoked");
        return;
    }
    // An input field calls operations that take nothing the same way as those that take its text.
    static const nlohmann::json kNone;
    // With arity 0 a slider's 0.5 is dropped and null goes out. With arity 1, an override of 0.5
    // wins over the bound argument, while a null override falls back to it, so null can't be used
    // to suppress a bound 3.
    const nlohmann::json& a = arity_ == 0 ? kNone : (overrideArg.is_null() ? arg() : overrideArg);
    callOperation(*c, operation_, a);
}

nlohmann::json OperationBinding::toJson() const {
    if (!component_.wasSet()) return nullptr;
    Component* c = component_.get();
    // After the component is destroyed the reference is built from a null object, but the stored
    // type and operation names are still written.
    nlohmann::json j = {{"target", objectRefJson(c ? c->object() : nullptr, true)},
                        {"type", type_},
                        {"operation", operation_}};
    if (arg_) j["arg"] = *arg_;
    return j;
}

// Returns false for an unknown key even when the rest is valid, and in that case out has still
// been bound.
bool bindFromJson(const nlohmann::json& j, OperationBinding& out, BindContext& ctx) {
    const std::string base = ctx.pointer;
    // With base "/b", a bad "arg" is reported at "/b/arg", but a missing "operation" at "/b". The
    // pointer is put back afterwards so the caller's context is unchanged.
    auto errorAt = [&](const std::string& key, const std::string& why) {
        // A problem with a key the scene left out belongs to the binding itself.
        ctx.pointer = key.empty() || !j.contains(key) ? base : base + "/" + jsonPointerToken(key);
        ctx.error(why);
        ctx.pointer = base;
    };
    // Has to come first: key() on an iterator and value() both throw when the JSON is not an
    // object.
    if (!j.is_object()) {
        errorAt("", "expected a binding object with \"target\" and \"operation\"");
        return false;
    }

    // An unknown key is reported, but the rest is still checked so one load shows every problem.
    bool keysOk = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k != "target" && k != "type" && k != "operation" && k != "arg") {
            errorAt(k, "unknown key " + inQuotes(k) + " (a binding has target, type, operation and arg)");
            keysOk = false;
        }
    }
    bool ok = true;
    // Failures only clear ok, so a missing target and a missing operation are both reported. An
    // absent optional key leaves v empty, which for type makes bind search every component.
    auto text = [&](const char* key, bool required, std::string& v) {
        auto it = j.find(key);
        if (it == j.end()) {
            if (required) {
                errorAt("", std::string("missing \"") + key + "\"");
                ok = false;
            }
            return;
        }
        // is_string is tested first because get_ref throws on a value of another type.
        if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
            errorAt(key, std::string("\"") + key + "\" must be a non-empty text");
            ok = false;
            return;
        }
        v = it->get<std::string>();
    };
    std::string target, type, operation;
    text("target", true, target);
    text("type", false, type);
    text("operation", true, operation);
    if (!ok) return false;

    Object* o = ctx.resolveObject(target);
    if (!o) {
        errorAt("target", "no object " + inQuotes(target));
        return false;
    }
    BindProblem problem;
    if (!out.bind(o, type, operation, j.value("arg", nlohmann::json()), &problem)) {
        // An operation refusing a missing argument yields the key "arg", which j lacks, so errorAt
        // reports it on the binding itself.
        errorAt(problem.key, problem.reason);
        return false;
    }
    return keysOk;
}

namespace {
template <class B>
struct BindingJson {
    // The derived object arrives as a base reference yet keeps its own Passes mode, so one reader
    // applies the right argument rules to each class.
    static bool fromJson(const json& j, B& out, BindContext& ctx) { return bindFromJson(j, out, ctx); }
    static json toJson(const B& b) { return b.toJson(); }
    static Target target(const B& b, std::optional<std::size_t>) {
        Target t;
        t.component = b.component();
        // A null component alone is ambiguous: bound() separates one that was destroyed from a
        // binding never set, which is shown as plain null instead.
        t.destroyed = !t.component && b.bound();
        if (!b.bound()) t.plain = json(nullptr);
        return t;
    }
};
}  // namespace

const FieldCodec& FieldTraits<OperationBinding>::codec() {
    return codecOf<OperationBinding, BindingJson<OperationBinding>>();
}
const FieldCodec& FieldTraits<ValueBinding>::codec() {
    return codecOf<ValueBinding, BindingJson<ValueBinding>>();
}
const FieldCodec& FieldTraits<TextBinding>::codec() {
    return codecOf<TextBinding, BindingJson<TextBinding>>();
}

}  // namespace kb
