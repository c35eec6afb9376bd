#pragma once
// Assets (materials, textures, clips, meshes) are named and live for the whole run, across scene loads.
#include <string>

namespace kb {

class Asset {
public:
    explicit Asset(std::string name) : name_(std::move(name)) {}
    virtual ~Asset() = default;
    const std::string& name() const { return name_; }
    virtual const char* kind() const = 0;
    // `print` in automation shows its name and kind (assetState); one with more to show is also an
    // `Inspectable` (shown_state.hpp).

private:
    std::string name_;
};

}  // namespace kb
