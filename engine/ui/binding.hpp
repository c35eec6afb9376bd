#pragma once
// What a button, slider or input field calls: an operation of a component on a target object, with at
// most one argument. Scene files write it as
//   {"target": "Canvas/Controller", "type": "Gameplay003", "operation": "Pause", "arg": 3}
// and it is checked once, when the scene binds, so a typo fails the load instead of a tap.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/meta.hpp"

namespace kb {

// What the widget itself hands to the operation, in place of a bound "arg".
enum class Passes {
    Nothing,        // the scene's "arg", if any
    Number,         // a slider's value: the operation takes one number, or nothing and reads the slider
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
              const nlohmann::json& arg, BindProblem* problem = nullptr);
    bool bind(Object* target, const std::string& type, const std::string& operation);  // with no argument

    // Calls the operation with `overrideArg`, or the bound argument when that is null. A destroyed
    // target makes this a no-op that logs one warning.
    void invoke(const nlohmann::json& overrideArg) const;
    void invoke() const;

    Passes passes() const { return passes_; }
    bool bound() const { return component_.wasSet(); }
    Component* component() const { return component_.get(); }
    const std::string& targetPath() const { return targetPath_; }
    const std::string& type() const { return type_; }
    const std::string& operation() const { return operation_; }
    const nlohmann::json& arg() const;  // null when none was bound
    nlohmann::json toJson() const;

protected:
    explicit OperationBinding(Passes p) : passes_(p) {}

private:
    Passes passes_ = Passes::Nothing;
    Ref<Component> component_;
    std::string targetPath_;  // kept for the warning once the target is gone
    std::string type_;        // the resolved type, even when the scene left it out
    std::string operation_;
    std::shared_ptr<const nlohmann::json> arg_;  // null when none was bound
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

template <>
struct FieldTraits<OperationBinding> {
    static constexpr bool plain = false;
    static const FieldCodec& codec();
};
template <>
struct FieldTraits<ValueBinding> {
    static constexpr bool plain = false;
    static const FieldCodec& codec();
};
template <>
struct FieldTraits<TextBinding> {
    static constexpr bool plain = false;
    static const FieldCodec& codec();
};

}  // namespace kb
