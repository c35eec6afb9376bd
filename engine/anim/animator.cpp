#include "engine/anim/animator.hpp"

#include <algorithm>

namespace kb {

void Animator::describe(Describer<Animator>& d) {
    d.field("flags", &Animator::flagNames_);
}

void Animator::setBool(const std::string& name, bool on) {
    values_[name] = on;
}

bool Animator::getBool(const std::string& name) const {
    auto it = values_.find(name);
    return it != values_.end() && it->second;
}

bool Animator::hasFlag(const std::string& name) const {
    return values_.count(name) || std::find(flagNames_.begin(), flagNames_.end(), name) != flagNames_.end();
}

nlohmann::json Animator::state() const {
    nlohmann::json flags = nlohmann::json::object();
    for (const auto& n : flagNames_) flags[n] = false;
    for (const auto& [n, on] : values_) flags[n] = on;
    return {{"flags", flags}};
}

void registerAnimTypes() {
    // Registering again would free the type info that live animators point at.
    if (!TypeRegistry::get().find("Animator")) registerType<Animator>("Animator");
}

}  // namespace kb
