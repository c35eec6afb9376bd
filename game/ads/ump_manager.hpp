#pragma once
// The consent steps of the start scene. `UmpManager` asks for the player's consent and starts the ads
// once it is given; `GDPRScript` keeps a consent form loaded and shows it while consent is required;
// `FireBaseCustomScript` records that the game started.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/meta.hpp"
#include "packages/consent/consent.hpp"

namespace kb {
class World;
}

namespace kb::game {

// Starts loading the scene after the active one, asynchronously, if the game is still in scene `home`
// and no other load is on its way: an answer that comes after the player has moved on changes nothing.
void leaveStartScene(World* w, int home);

class UmpManager : public Behaviour {
public:
    static void describe(Describer<UmpManager>& d);
    void start() override;
    void FuncStart();
    void OnConsentInfoUpdated(std::optional<consent::Error> error);
};

class GDPRScript : public Behaviour {
public:
    static void describe(Describer<GDPRScript>& d);
    void start() override;
    void update() override {}
    void OnConsentInfoUpdated(std::optional<consent::Error> error);
    void LoadConsentForm();
    void OnLoadConsentForm(std::shared_ptr<consent::Form> form, std::optional<consent::Error> error);
    void OnShowForm(std::optional<consent::Error> error);

    std::shared_ptr<consent::Form> _consentForm;
    // The hashed id of the developer's test device, for the consent form's debug settings.
    std::string testDeviceHashedId;
};

class FireBaseCustomScript : public Behaviour {
public:
    static void describe(Describer<FireBaseCustomScript>& d);
    void start() override;
    void update() override {}
};

}  // namespace kb::game
