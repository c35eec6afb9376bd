#pragma once
// Assets (materials, textures, clips, meshes) are named and live for the whole run, across scene loads.
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace kb {

class Asset {
public:
    explicit Asset(std::string name) : name_(std::move(name)) {}
    virtual ~Asset() = default;
    const std::string& name() const { return name_; }
    virtual const char* kind() const = 0;
    // State shown by `print` in automation.
    virtual nlohmann::json state() const;

private:
    std::string name_;
};

}  // namespace kb
