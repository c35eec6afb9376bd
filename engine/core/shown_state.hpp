#pragma once
// What automation's `print` shows of an engine component or asset beyond its bound fields (a label's
// text, a slider's value, a material's texture). A side interface, so the JSON type stays out of
// `Component` and `Asset`: only the classes that have such a state include it.
#include <nlohmann/json_fwd.hpp>

namespace kb {

class Asset;

class Inspectable {
public:
    virtual nlohmann::json state() const = 0;

protected:
    ~Inspectable() = default;
};

// What every asset shows: its name and kind (an asset's own state adds to it).
nlohmann::json assetState(const Asset& a);

}  // namespace kb
