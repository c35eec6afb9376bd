/*
 * Runs the start scene's consent chains and the analytics check as callbacks, each step started by
 * the answer to the one before. One chain goes from the consent update to the form and then to the
 * ads manager; another loads a form, shows it and loads again. Consent answers pass through a
 * shared wrapper that drops them once their script is gone. The chains share no fields here, only
 * the consent state they query.
 */
#include "game/ads/ump_manager.hpp"

#include <utility>

#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "game/ads/ads_manager.hpp"
#include "packages/analytics/analytics.hpp"

namespace kb::game {

void leaveStartScene(World* w, int home) {
    // The null test must come first, since the other two use `w`. With home 0 and scene 0 active,
    // the first call starts loading scene 1; a second call during that load stops at
    // `loadPending()`.
    if (!w || w->activeSceneIndex() != home || w->loadPending()) return;
    w->loadSceneAsync(w->activeSceneIndex() + 1);
}

namespace {
// Wraps a consent answer so it reaches the script only while the script is still there.
template <class T, class Fn>
auto whileAlive(T* script, Fn fn) {
    // The callback holds a `Ref` rather than a bare pointer, so `get()` can report a script
    // destroyed while the request was running. Forwarding lets the handlers take over the error or
    // the form.
    return [self = Ref<T>(script), fn = std::move(fn)](auto&&... args) {
        if (T* s = self.get()) fn(*s, std::forward<decltype(args)>(args)...);
    };
}
}  // namespace

// ---- UmpManager ----------------------------------------------------------------------------------

void UmpManager::describe(Describer<UmpManager>& d) {
    // Keep this name equal to the string `start()` passes to `invoke`.
    d.operation("FuncStart", &UmpManager::FuncStart);
}

void UmpManager::start() {
    invoke("FuncStart", 0.25);
}

void UmpManager::FuncStart() {
    consent::RequestParameters params;
    params.tagForUnderAgeOfConsent = false;
    consent::update(params, whileAlive(this, [](UmpManager& u, std::optional<consent::Error> error) {
                        u.OnConsentInfoUpdated(std::move(error));
                    }));
}

void UmpManager::OnConsentInfoUpdated(std::optional<consent::Error> error) {
    if (error) {
        // A failed update ends the chain: the game moves on and this script does not start the
        // ads. The script's own scene serves as home, so a late failure cannot skip a later scene.
        leaveStartScene(world(), object()->scene());
        Log::error(error->message);
        return;
    }
    consent::loadAndShowIfRequired(
        whileAlive(this, [](UmpManager& u, std::optional<consent::Error> formError) {
            if (formError) {
                Log::error(formError->message);
                leaveStartScene(u.world(), u.object()->scene());
                return;
            }
            // The absence of a form error does not prove consent, so it is asked for here, after
            // the form step. `instance` is null until a manager has started.
            if (consent::canRequestAds() && AdsManager::instance) AdsManager::instance->InitializeAdmob();
        }));
}

// ---- GDPRScript ----------------------------------------------------------------------------------

void GDPRScript::describe(Describer<GDPRScript>& d) {
    d.field("testDeviceHashedId", &GDPRScript::testDeviceHashedId);
    d.operation("LoadConsentForm", &GDPRScript::LoadConsentForm);
}

void GDPRScript::start() {
    consent::DebugSettings debug;
    debug.geography = consent::Geography::EEA;
    debug.testDeviceHashedIds = {testDeviceHashedId};
    consent::RequestParameters params;
    params.tagForUnderAgeOfConsent = false;
    params.debug = debug;
    consent::update(params, whileAlive(this, [](GDPRScript& g, std::optional<consent::Error> error) {
                        g.OnConsentInfoUpdated(std::move(error));
                    }));
}

void GDPRScript::OnConsentInfoUpdated(std::optional<consent::Error> error) {
    if (error) {
        Log::error(error->message);
        return;
    }
    if (consent::isFormAvailable()) LoadConsentForm();
}

void GDPRScript::LoadConsentForm() {
    consent::loadForm(whileAlive(
        this, [](GDPRScript& g, std::shared_ptr<consent::Form> form, std::optional<consent::Error> error) {
            g.OnLoadConsentForm(std::move(form), std::move(error));
        }));
}

void GDPRScript::OnLoadConsentForm(std::shared_ptr<consent::Form> form, std::optional<consent::Error> error) {
    if (error) {
        Log::error(error->message);
        return;
    }
    _consentForm = std::move(form);
    // Storing the form does not show it: once the status is no longer Required, the reloaded form
    // is just kept and the cycle ends.
    if (_consentForm && consent::status() == consent::Status::Required)
        _consentForm->show(whileAlive(
            this, [](GDPRScript& g, std::optional<consent::Error> e) { g.OnShowForm(std::move(e)); }));
}

void GDPRScript::OnShowForm(std::optional<consent::Error> error) {
    if (error) {
        Log::error(error->message);
        return;
    }
    // Loads a replacement for the form just shown; `OnLoadConsentForm` decides whether it appears.
    LoadConsentForm();
}

// ---- FireBaseCustomScript --------------------------------------------------------------------------

void FireBaseCustomScript::describe(Describer<FireBaseCustomScript>&) {}

// The callback captures nothing from this script, so it needs no `whileAlive`.
void FireBaseCustomScript::start() {
    // The answer may come on the analytics thread: it touches only the log and the analytics client.
    analytics::checkAndFixDependencies().then([](analytics::DependencyStatus status) {
        if (status == analytics::DependencyStatus::Available) {
            analytics::defaultApp();
            Log::info("Dependicies Found");
            analytics::logEvent("Game_Started");
        } else {
            Log::error("Could not resolve all Firebase dependencies: " +
                       std::string(analytics::name(status)));
        }
    });
}

}  // namespace kb::game
