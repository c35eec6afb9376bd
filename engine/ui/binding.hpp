#pragma once
// What a button, slider or input field calls: an operation of a component on a target object, with at
// most one argument. Scene files write it as
//   {"target": "Canvas/Controller", "type": "Gameplay003", "operation": "Pause", "arg": 3}
// and it is checked once, when the scene binds, so a typo fails the load instead of a tap.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/meta.hpp"

namespace kb {

// What the widget itself hands to the operation, in place of a bound "arg".
enum class Passes {
    Nothing,        // the scene's "arg", if any
    Number,         // a slider's value: the operation must take one number
    TextOrNothing,  // an input field's text: the operation takes the text or nothing
};

// Why a binding cannot be made, and the key of the scene's binding object it is about.
struct BindProblem {
    std::string key;  // "target", "type", "operation" or "arg"
    std::string reason;
};

class OperationBinding {
public:
    OperationBinding() = default;

    // Points the binding at `operation` of the first component on `target` of registered type `type`
    // (any type when empty) that has it, and checks the argument. False, with the problem, when it cannot.
    bool bind(Object* target, const std::string& type, const std::string& operation,
              const nlohmann::json& arg = nullptr, BindProblem* problem = nullptr);

    // Calls the operation with `overrideArg`, or the bound argument when that is null. A destroyed
    // target makes this a no-op that logs one warning.
    void invoke(const nlohmann::json& overrideArg = nullptr) const;

    Passes passes() const { return passes_; }
    bool bound() const { return component_.wasSet(); }
    Component* component() const { return component_.get(); }
    const std::string& targetPath() const { return targetPath_; }
    const std::string& type() const { return type_; }
    const std::string& operation() const { return operation_; }
    const nlohmann::json& arg() const { return arg_; }
    nlohmann::json toJson() const;

protected:
    explicit OperationBinding(Passes p) : passes_(p) {}

private:
    Passes passes_ = Passes::Nothing;
    Ref<Component> component_;
    std::string targetPath_;  // kept for the warning once the target is gone
    std::string type_;        // the resolved type, even when the scene left it out
    std::string operation_;
    nlohmann::json arg_;
    int arity_ = 0;
};

// A slider's binding: the operation gets the slider's new value.
class ValueBinding : public OperationBinding {
public:
    ValueBinding() : OperationBinding(Passes::Number) {}
};

// An input field's binding: the operation gets the field's text, or nothing if it takes no argument.
class TextBinding : public OperationBinding {
public:
    TextBinding() : OperationBinding(Passes::TextOrNothing) {}
};

// Reads a scene's binding object into `out`; reports every problem through ctx at the key it is about.
bool bindFromJson(const nlohmann::json& j, OperationBinding& out, BindContext& ctx);

template <class B>
struct BindingFieldTraits {
    static constexpr bool plain = false;
    static bool fromJson(const json& j, B& out, BindContext& ctx) { return bindFromJson(j, out, ctx); }
    static json toJson(const B& b) { return b.toJson(); }
    static Target target(const B& b, std::optional<std::size_t>) {
        Target t;
        t.component = b.component();
        t.destroyed = !t.component && b.bound();
        if (!b.bound()) t.plain = json(nullptr);
        return t;
    }
};

template <>
struct FieldTraits<OperationBinding> : BindingFieldTraits<OperationBinding> {};
template <>
struct FieldTraits<ValueBinding> : BindingFieldTraits<ValueBinding> {};
template <>
struct FieldTraits<TextBinding> : BindingFieldTraits<TextBinding> {};

}  // namespace kb
