#pragma once
// Test behaviours for the UI tests: a probe whose operations take nothing, a whole number, a text or a
// number, and a second type that shares one operation name with it.
#include <string>
#include <vector>

#include "engine/core/meta.hpp"
#include "engine/core/world.hpp"

namespace kb::test {

class Probe : public Behaviour {
public:
    static void describe(Describer<Probe>& d) {
        d.operation("Ping", &Probe::Ping);
        d.operation("SetCount", &Probe::SetCount);
        d.operation("SetName", &Probe::SetName);
        d.operation("SetLevel", &Probe::SetLevel);
    }
    void Ping() { calls.push_back("Ping"); }
    void SetCount(int n) { calls.push_back("SetCount " + std::to_string(n)); }
    void SetName(std::string s) { calls.push_back("SetName " + s); }
    void SetLevel(float v) { calls.push_back("SetLevel " + std::to_string(v)); }

    std::vector<std::string> calls;
};

class Other : public Behaviour {
public:
    static void describe(Describer<Other>& d) { d.operation("Ping", &Other::Ping); }
    void Ping() { calls.push_back("Ping"); }

    std::vector<std::string> calls;
};

inline void registerProbeTypes() {
    if (!TypeRegistry::get().find("Probe")) registerType<Probe>("Probe");
    if (!TypeRegistry::get().find("Other")) registerType<Other>("Other");
}

// Resolves paths and assets in a world and collects errors as "pointer: reason".
class TestContext : public BindContext {
public:
    explicit TestContext(World& w) : w_(w) {}
    Object* resolveObject(const std::string& path) override { return w_.find(path); }
    Asset* resolveAsset(const std::string& kind, const std::string& name) override {
        return w_.asset(kind, name);
    }
    void error(const std::string& reason) override { errors.push_back(pointer + ": " + reason); }

    std::vector<std::string> errors;

private:
    World& w_;
};

}  // namespace kb::test
