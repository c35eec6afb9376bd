#pragma once
// The settings of a stand-in SDK (adnet, consent, analytics) as a test wants them while the guard
// lives, and as they were when it goes:
//   test::SettingsGuard<adnet::Settings, adnet::settings, adnet::setSettings> net{{.latency = 0}};
namespace kb::test {

template <class S, const S& (*get)(), void (*set)(const S&)>
class SettingsGuard {
public:
    explicit SettingsGuard(const S& s = S{}) : saved_(get()) { set(s); }
    ~SettingsGuard() { set(saved_); }
    SettingsGuard(const SettingsGuard&) = delete;
    SettingsGuard& operator=(const SettingsGuard&) = delete;

private:
    S saved_;
};

}  // namespace kb::test
