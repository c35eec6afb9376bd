// The simulated consent service: each status and error as the settings give it, the form on screen
// until it is answered (by a tap or by the stand-in player), and its completions between frames.
#include "packages/consent/consent.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/world.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/draw2d.hpp"
#include "engine/ui/ui_system.hpp"
#include "tests/support/sdk_world.hpp"
#include "tests/support/settings_guard.hpp"

namespace kb::consent {
namespace {

using ConsentSettings = test::SettingsGuard<Settings, settings, setSettings>;

// The base is built before the guard and destroyed after it, so the world exists for as long as
// the case's settings are held.
struct Service : test::SteppedWorld {
    explicit Service(const Settings& s) : guard(s) {}
    ConsentSettings guard;
};

// What the start-up consent flow goes through: update, then the form if it is required.
struct Outcome {
    // The defaults describe a flow with no error, no form and no consent, so a case names only
    // what differs from them.
    std::optional<int> updateError = std::nullopt;
    std::optional<int> formError = std::nullopt;
    bool formShown = false;
    Status status = Status::Unknown;
    bool canRequest = false;
};

// Runs the flow frame by frame until its callbacks have reported, then reads the status they left.
// The callbacks write to locals by reference, so the loop waits for them before returning.
Outcome runFlow(Service& svc) {
    Outcome out;
    bool updated = false, formDone = false;
    update({}, [&](std::optional<Error> e) {
        updated = true;
        if (e) {
            out.updateError = e->code;
            // After a failed update no form is asked for and formDone stays false; the loop ends
            // on updateError instead.
            return;
        }
        loadAndShowIfRequired([&](std::optional<Error> fe) {
            formDone = true;
            if (fe) out.formError = fe->code;
        });
    });
    // The bound of 60 frames turns a completion that never comes into failed comparisons rather
    // than a hang. updateError is tested for presence, so even a code of 0 would count as an
    // error.
    for (int i = 0; i < 60 && !(updated && (formDone || out.updateError)); ++i) {
        svc.frames(1);
        // Sampled after each frame and kept once true, because an answered form is already off the
        // screen when the flow ends.
        out.formShown = out.formShown || formOnScreen();
    }
    out.status = status();
    out.canRequest = canRequestAds();
    return out;
}

TEST(Consent, TheFlowEndsAsTheSettingsSay) {
    using A = Settings::Answer;
    using F = Settings::Fail;
    struct Case {
        const char* name;
        Settings settings;
        Outcome expected;
    };
    // Obtained means the player has answered, not agreed: declining ends in Obtained with
    // canRequest false. A form that fails to load or show leaves the status at Required.
    const Case cases[] = {
        {"obtained in an earlier run", {}, {.status = Status::Obtained, .canRequest = true}},
        {"not required", {.status = 1}, {.status = Status::NotRequired, .canRequest = true}},
        {"unknown", {.status = 0}, {.status = Status::Unknown, .canRequest = false}},
        {"required, the player consents",
         {.status = 2, .answer = A::Consent},
         {.formShown = true, .status = Status::Obtained, .canRequest = true}},
        {"required, the player declines",
         {.status = 2, .answer = A::Decline},
         {.formShown = true, .status = Status::Obtained, .canRequest = false}},
        {"the update fails", {.error = F::Update}, {.updateError = kUpdateFailed}},
        {"the form does not load",
         {.status = 2, .error = F::Load},
         {.formError = kFormLoadFailed, .status = Status::Required}},
        {"the form does not show",
         {.status = 2, .error = F::Show},
         {.formError = kFormShowFailed, .status = Status::Required}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh start: the failed update expects Unknown although the case
        // before it ended in Obtained.
        Service svc(c.settings);
        const Outcome o = runFlow(svc);
        EXPECT_EQ(o.updateError, c.expected.updateError);
        EXPECT_EQ(o.formError, c.expected.formError);
        EXPECT_EQ(o.formShown, c.expected.formShown);
        EXPECT_EQ(o.status, c.expected.status);
        EXPECT_EQ(o.canRequest, c.expected.canRequest);
    }
}

TEST(Consent, AFormWaitsForTheTapOnItsChoiceAndHoldsTheGamesInput) {
    Service svc({.status = 2, .latency = 0, .answer = Settings::Answer::Wait});
    update({}, [](std::optional<Error>) {});
    svc.frames(1);
    // The outer optional tells whether the completion ran, the inner one whether it brought an
    // error. Set outside and empty inside is therefore success.
    std::optional<std::optional<Error>> done;
    loadAndShowIfRequired([&](std::optional<Error> e) { done = e; });
    svc.frames(1);
    ASSERT_TRUE(formOnScreen());
    svc.seconds(30);
    EXPECT_TRUE(formOnScreen()) << "no one answers for the player";

    RecordingDraw2D d;
    svc.w.system<UiSystem>().draw(d);
    auto find = [&](const std::string& text) {
        // The whole text must match, so "Consent" doesn't find "Do not consent". A miss records a
        // failure and yields an empty rectangle.
        for (const auto& c : d.calls)
            if (c.kind == "text" && c.text == text) return c.rect;
        ADD_FAILURE() << "no \"" << text << "\" drawn";
        return Rect2D{};
    };
    const Rect2D consent = find("Consent");
    // The rectangle isn't needed; the lookup itself fails the test if the second choice isn't
    // drawn.
    find("Do not consent");

    svc.frames(1, [] { Input::setKey(Key::W, true); });
    EXPECT_FALSE(Input::held(Key::W)) << "the game under the form reads nothing";
    // The tap goes to the middle of the drawn label: a label at x 100 and 80 wide is tapped at
    // 140.
    const glm::vec2 on(consent.x + consent.w / 2, consent.y + consent.h / 2);
    // The press alone takes the form off the screen; the completion is read only after the release
    // frame.
    svc.frames(1, [&] { Input::setPointer(on, true); });
    EXPECT_FALSE(formOnScreen());
    svc.frames(1, [&] { Input::setPointer(on, false); });
    ASSERT_TRUE(done);
    EXPECT_FALSE(*done);
    EXPECT_TRUE(canRequestAds());
}

TEST(Consent, ALoadedFormShowsOnceAndOnlyWhileAFormIsAvailable) {
    struct Case {
        const char* name;
        int status;
        // Empty means the form must load; otherwise this is the code the load must fail with.
        std::optional<int> loadError;
    };
    const Case cases[] = {
        {"required", 2, std::nullopt},
        {"obtained: the privacy options", 3, std::nullopt},
        {"not required", 1, kFormUnavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Service svc({.status = c.status, .latency = 0, .answerAfter = 0.5});
        update({}, [](std::optional<Error>) {});
        svc.frames(1);
        // Availability must agree with the load: true exactly when no load error is expected.
        EXPECT_EQ(isFormAvailable(), !c.loadError);
        std::shared_ptr<Form> form;
        std::optional<Error> loadError;
        loadForm([&](std::shared_ptr<Form> f, std::optional<Error> e) {
            form = f;
            loadError = e;
        });
        svc.frames(1);
        EXPECT_EQ(loadError ? std::optional<int>(loadError->code) : std::nullopt, c.loadError);
        // The "not required" case ends here, as it has no form to show.
        if (!form) continue;
        // Gets one entry per completion, empty for success. Comparing the whole list also catches
        // a completion that runs twice or not at all.
        std::vector<std::optional<int>> shows;
        auto record = [&](std::optional<Error> e) {
            shows.push_back(e ? std::optional<int>(e->code) : std::nullopt);
        };
        form->show(record);
        svc.seconds(1);
        form->show(record);
        svc.frames(1);
        EXPECT_EQ(shows, (std::vector<std::optional<int>>{std::nullopt, kFormAlreadyUsed}));
        // Holds for both starts: 2 becomes Obtained through the answer, and 3 was Obtained
        // already.
        EXPECT_EQ(status(), Status::Obtained);
    }
}

TEST(Consent, EachCallAndCompletionIsOneLogLine) {
    Service svc({.latency = 0});
    // The form is requested from inside the update's completion, so two frames are run to let both
    // steps finish in turn.
    update({}, [](std::optional<Error>) { loadAndShowIfRequired([](std::optional<Error>) {}); });
    svc.frames(2);
    canRequestAds();
    std::vector<std::string> lines;
    // Keeps only lines that begin with the service's prefix, since other parts of the engine may
    // log as well.
    for (const LogLine& l : Log::lines())
        if (l.text.rfind("consent: ", 0) == 0) lines.push_back(l.text);
    EXPECT_THAT(lines, ::testing::ElementsAre("consent: update (not under age of consent)",
                                              "consent: updated: status obtained (3)",
                                              "consent: load and show form if required",
                                              "consent: no form required", "consent: can request ads: yes"));
}

}  // namespace
}  // namespace kb::consent
