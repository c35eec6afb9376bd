#pragma once
// An animation controller's named boolean flags ("open", "wave"), which scripts set to pick a clip.
// Only the flags live here; the render backend plays the clips they select.
#include <map>
#include <string>
#include <vector>

#include "engine/core/meta.hpp"

namespace kb {

class Animator : public Component {
public:
    static void describe(Describer<Animator>& d);

    // Every flag starts false. Setting a flag the controller does not list creates it.
    void setBool(const std::string& name, bool on);
    bool getBool(const std::string& name) const;
    bool hasFlag(const std::string& name) const;

    nlohmann::json state() const override;  // {"flags": {"open": true, ...}}

private:
    std::vector<std::string> flagNames_;  // the flags the scene's controller knows
    std::map<std::string, bool> values_;  // flags set since, known or not
};

// Registers Animator under its scene name; safe to call more than once.
void registerAnimTypes();

}  // namespace kb
