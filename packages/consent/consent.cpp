/*
 * Plays the part of a consent service for the current world: it reports a status, puts up forms
 * and passes on the player's answer. The public functions look up the world's Service and hand
 * delayed work to its raise, so callbacks come after the call and not inside it. Forms reach the
 * screen through openForm by two routes, showIfRequired and showLoaded, and both park themselves
 * in afterForm while another form is up. answer() closes the form, records the choice and releases
 * those that wait.
 */
#include "packages/consent/consent.hpp"

#include <utility>

#include "engine/platform/log.hpp"
#include "packages/consent/service.hpp"

namespace kb::consent {

namespace {

void tell(const std::string& text) {
    Log::info("consent: " + text);
}

const char* statusName(Status s) {
    switch (s) {
        case Status::Unknown:
            return "unknown (0)";
        case Status::NotRequired:
            return "not required (1)";
        case Status::Required:
            return "required (2)";
        case Status::Obtained:
            return "obtained (3)";
    }
    // Reached by a number outside the enum, which the cast from Settings::status in update() can
    // produce.
    return "unknown (0)";
}

void fail(double after, Done done, Error e) {
    if (Service* svc = service()) {
        svc->raise(after, [done = std::move(done), e] {
            tell("failed: " + e.message);
            if (done) done(e);
        });
    }
}

}  // namespace

Service* service() {
    World* w = World::current();
    if (!w) {
        Log::error("consent: no world to work in");
        return nullptr;
    }
    return &w->system<Service>();
}

void Service::openForm(Done done) {
    formUp = true;
    formDone = std::move(done);
    const int form = ++formCount;
    tell("form on screen");
    const Settings& s = settings();
    if (s.answer == Settings::Answer::Wait) return;
    const bool consent = s.answer == Settings::Answer::Consent;
    // The player who answers when no one is at the window.
    raise(s.answerAfter, [form, consent] {
        // The timer may outlive its form. If the player answers form 1 and form 2 opens before the
        // delay is over, formCount is 2 and the timer of form 1 does nothing, so it cannot answer
        // the wrong form.
        Service* svc = service();
        if (svc && svc->formUp && svc->formCount == form) svc->answer(consent);
    });
}

bool Service::answer(bool consent) {
    if (!formUp) return false;
    formUp = false;
    // Obtained means the player has answered, either way; consentGiven holds what the answer was.
    // Code that needs consent has to look at both.
    status = Status::Obtained;
    consentGiven = consent;
    tell(consent ? "form answered: consent" : "form answered: do not consent");
    raise(0, [done = std::move(formDone)] {
        tell("form closed");
        if (done) done(std::nullopt);
    });
    // A moved-from std::function has an unspecified value, so it is cleared by hand.
    formDone = nullptr;
    // The requests that waited for this form go on, in order, once it has closed.
    for (auto& next : std::exchange(afterForm, {})) raise(0, std::move(next));
    return true;
}

void update(const RequestParameters& params, Done done) {
    std::string how = params.tagForUnderAgeOfConsent ? "under age of consent" : "not under age of consent";
    if (params.debug) {
        how += ", debug geography " + std::to_string(static_cast<int>(params.debug->geography)) + ", " +
               std::to_string(params.debug->testDeviceHashedIds.size()) + " test device(s)";
    }
    tell("update (" + how + ")");
    Service* svc = service();
    if (!svc) return;
    const Settings s = settings();
    if (s.error == Settings::Fail::Update)
        return fail(s.latency, std::move(done), {kUpdateFailed, "Consent information could not be updated."});
    svc->raise(s.latency, [done = std::move(done), s] {
        // Looked up again when the latency has passed, so the update is applied to the service
        // that is current then.
        Service* svc = service();
        if (!svc) return;
        svc->status = static_cast<Status>(s.status);
        // An obtained status is consent given in an earlier run.
        if (svc->status == Status::Obtained) svc->consentGiven = true;
        tell(std::string("updated: status ") + statusName(svc->status));
        if (done) done(std::nullopt);
    });
}

namespace {
// The answer of load-and-show-if-required, once its latency has passed. With another form on screen
// it waits for that one to close and then decides again: after the player's answer consent is no
// longer required, and it completes without a second form.
void showIfRequired(Done done, Settings s) {
    Service* svc = service();
    if (!svc) return;
    // Two requests made while consent is required show one form: the first opens it, the second
    // waits in afterForm, and once the answer has set Obtained the second ends here without an
    // error.
    if (svc->status != Status::Required) {
        tell("no form required");
        if (done) done(std::nullopt);
        return;
    }
    if (s.error == Settings::Fail::Load)
        return fail(0, std::move(done), {kFormLoadFailed, "The consent form could not be loaded."});
    if (s.error == Settings::Fail::Show)
        return fail(0, std::move(done), {kFormShowFailed, "The consent form could not be shown."});
    if (svc->formUp) {
        tell("a form is on screen: waiting for it to close");
        svc->afterForm.push_back(
            [done = std::move(done), s]() mutable { showIfRequired(std::move(done), s); });
        return;
    }
    svc->openForm(std::move(done));
}

// A loaded form's show while another form is up: it waits; if the player answered that one and
// consent is no longer required, this one completes without showing.
void showLoaded(Done done, bool waited) {
    Service* svc = service();
    if (!svc) return;
    if (svc->formUp) {
        tell("a form is on screen: waiting for it to close");
        svc->afterForm.push_back([done = std::move(done)]() mutable { showLoaded(std::move(done), true); });
        return;
    }
    // waited tells a form held back by another from one shown directly. A direct show goes ahead
    // at Obtained too, so a player can change an earlier choice; after a wait, that status is
    // taken to mean the question is settled.
    if (waited && svc->status != Status::Required) {
        tell("form not shown: consent was answered meanwhile");
        svc->raise(0, [done = std::move(done)] {
            if (done) done(std::nullopt);
        });
        return;
    }
    svc->openForm(std::move(done));
}
}  // namespace

void loadAndShowIfRequired(Done done) {
    tell("load and show form if required");
    Service* svc = service();
    if (!svc) return;
    const Settings s = settings();
    svc->raise(s.latency, [done = std::move(done), s]() mutable { showIfRequired(std::move(done), s); });
}

bool canRequestAds() {
    Service* svc = service();
    // A player who declined has status Obtained with consentGiven false, so the answer is no.
    // Unknown and Required also give no, as does having no service.
    const bool can =
        svc && (svc->status == Status::NotRequired || (svc->status == Status::Obtained && svc->consentGiven));
    tell(can ? "can request ads: yes" : "can request ads: no");
    return can;
}

bool isFormAvailable() {
    Service* svc = service();
    const bool available = svc && (svc->status == Status::Required || svc->status == Status::Obtained);
    tell(available ? "form available: yes" : "form available: no");
    return available;
}

Status status() {
    Service* svc = service();
    const Status s = svc ? svc->status : Status::Unknown;
    tell(std::string("status ") + statusName(s));
    return s;
}

void loadForm(std::function<void(std::shared_ptr<Form>, std::optional<Error>)> done) {
    tell("load form");
    Service* svc = service();
    if (!svc) return;
    const Settings s = settings();
    svc->raise(s.latency, [done = std::move(done), s] {
        Service* svc = service();
        if (!svc) return;
        std::optional<Error> error;
        if (s.error == Settings::Fail::Load) {
            // A form can be loaded at Obtained as well as at Required, the same test as in
            // isFormAvailable().
            error = Error{kFormLoadFailed, "The consent form could not be loaded."};
        } else if (svc->status != Status::Required && svc->status != Status::Obtained) {
            error = Error{kFormUnavailable, "No consent form is available."};
        }
        if (error) {
            tell("load form failed: " + error->message);
            if (done) done(nullptr, error);
            return;
        }
        tell("form loaded");
        if (done) done(std::make_shared<Form>(std::make_shared<Form::State>()), std::nullopt);
    });
}

void Form::show(Done done) {
    tell("show form");
    Service* svc = service();
    if (!svc) return;
    const Settings& s = settings();
    if (state_->used)
        return fail(0, std::move(done), {kFormAlreadyUsed, "This consent form was already shown."});
    // Marked before the simulated failure below, so a show that fails uses up the form too: a
    // second show() gets kFormAlreadyUsed.
    state_->used = true;
    if (s.error == Settings::Fail::Show)
        return fail(s.latency, std::move(done), {kFormShowFailed, "The consent form could not be shown."});
    showLoaded(std::move(done), false);
}

bool formOnScreen() {
    Service* svc = service();
    return svc && svc->formUp;
}

bool answerForm(bool consent) {
    Service* svc = service();
    return svc && svc->answer(consent);
}

}  // namespace kb::consent
