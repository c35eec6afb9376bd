#include "engine/ui/widgets.hpp"
#include "engine/core/field_json.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/engine/ui/probe.hpp"
#include "tests/support/engine_guards.hpp"

namespace kb {
namespace {

using test::Probe;
using Calls = std::vector<std::string>;

class WidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerUiTypes();
        test::registerProbeTypes();
        canvas = w.createObject("Canvas");
        probe = w.addComponent<Probe>(w.createObject("Controller", canvas));
    }

    template <class B = OperationBinding>
    B bindProbe(const std::string& op, const nlohmann::json& arg = nullptr) {
        B b;
        BindProblem problem;
        EXPECT_TRUE(b.bind(probe->object(), "Probe", op, arg, &problem)) << problem.reason;
        return b;
    }

    test::QuietLog quietLog_;
    World w;
    Object* canvas = nullptr;
    Probe* probe = nullptr;
};

TEST_F(WidgetsTest, ButtonFiresOnlyWhenItCanBeTapped) {
    struct Case {
        const char* name;
        bool panelActive, objectActive, enabled, interactable, fires;
    };
    const Case cases[] = {
        {"live", true, true, true, true, true},
        {"inactive object", true, false, true, true, false},
        {"inactive parent", false, true, true, true, false},
        {"disabled", true, true, false, true, false},
        {"not interactable", true, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        probe->calls.clear();
        Object* panel = w.createObject("Panel", canvas);
        Object* o = w.createObject("Play", panel);
        auto* button = w.addComponent<Button>(o);
        button->onClick() = {bindProbe("Ping"), bindProbe("SetCount", 2)};
        panel->setActive(c.panelActive);
        o->setActive(c.objectActive);
        button->setEnabled(c.enabled);
        button->setInteractable(c.interactable);

        EXPECT_EQ(button->press(), c.fires);
        EXPECT_EQ(probe->calls, c.fires ? (Calls{"Ping", "SetCount 2"}) : Calls{});
        w.destroy(panel);
    }
}

TEST_F(WidgetsTest, SliderClampsAndNotifiesOnlyOnChange) {
    struct Case {
        float min, max;
        bool whole;
        float start, set, value;
        bool notified;
    };
    const Case cases[] = {
        {0, 1, false, 0.2f, 0.7f, 0.7f, true}, {0, 1, false, 0.7f, 0.7f, 0.7f, false},
        {0, 1, false, 0.5f, 3.0f, 1.0f, true}, {0, 1, false, 1.0f, 3.0f, 1.0f, false},
        {2, 8, false, 5.0f, -1.f, 2.0f, true}, {0, 10, true, 0.0f, 2.4f, 2.0f, true},
        {0, 10, true, 0.0f, 2.6f, 3.0f, true}, {0, 10, true, 2.0f, 2.3f, 2.0f, false},
        {0, 10, true, 4.0f, 12.f, 10.f, true},
    };
    auto* slider = w.addComponent<Slider>(w.createObject("Volume", canvas));
    slider->onValueChanged() = {bindProbe<ValueBinding>("SetLevel")};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "[" << c.min << ", " << c.max << "]" << (c.whole ? " whole" : "")
                                          << " " << c.start << " -> " << c.set);
        slider->setRange(c.min, c.max);
        slider->setWholeNumbers(c.whole);
        slider->setValueWithoutNotify(c.start);
        ASSERT_EQ(slider->value(), c.start);
        probe->calls.clear();

        slider->setValue(c.set);
        EXPECT_EQ(slider->value(), c.value);
        EXPECT_EQ(probe->calls, c.notified ? Calls{"SetLevel " + std::to_string(c.value)} : Calls{});
    }
}

TEST_F(WidgetsTest, SceneValueIsLoadedWithoutNotification) {
    // The probe survives the build's unload of the scene before it.
    w.markPersistent(canvas);
    w.setSceneList({"Settings"});
    w.beginBuild(0);
    auto* slider = w.addComponent<Slider>(w.createObject("Volume"));
    test::TestContext ctx(w);
    const TypeInfo* t = slider->type();
    ASSERT_NE(t, nullptr);
    t->field("value")->set(slider, 7.6, ctx);  // before its range, as a scene may order them
    t->field("max")->set(slider, 5, ctx);
    t->field("onValueChanged")
        ->set(slider, nlohmann::json::parse(R"([{"target": "Canvas/Controller", "operation": "SetLevel"}])"),
              ctx);
    w.commitBuild();
    ASSERT_THAT(ctx.errors, ::testing::IsEmpty());

    EXPECT_EQ(slider->value(), 5);  // brought inside the loaded range, quietly
    EXPECT_THAT(probe->calls, ::testing::IsEmpty());
    slider->setValue(5);
    EXPECT_THAT(probe->calls, ::testing::IsEmpty());
    slider->setValue(2);
    EXPECT_EQ(probe->calls, Calls{"SetLevel " + std::to_string(2.0f)});
}

TEST_F(WidgetsTest, InputFieldTypingAppendsWithinTheLimit) {
    struct Case {
        int limit;
        const char* start;
        const char* typed;
        const char* text;
    };
    const Case cases[] = {
        {0, "Ann", "a Marie", "Anna Marie"},
        {5, "Ann", "abelle", "Annab"},
        {5, "Annab", "x", "Annab"},
        // The limit counts characters, not bytes, and never splits one.
        {3, "", "Zoë!", "Zoë"},
        {2, "\xF0\x9F\x9A\x8C", "\xF0\x9F\x9A\x8F\xF0\x9F\x9A\x8C", "\xF0\x9F\x9A\x8C\xF0\x9F\x9A\x8F"},
    };
    auto* field = w.addComponent<InputField>(w.createObject("Name", canvas));
    field->onEndEdit() = {bindProbe<TextBinding>("SetName"), bindProbe<TextBinding>("Ping")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        field->setCharacterLimit(0);
        field->setText(c.start);
        field->setCharacterLimit(c.limit);
        probe->calls.clear();
        EXPECT_TRUE(field->type(c.typed));
        EXPECT_EQ(field->text(), c.text);
        EXPECT_EQ(probe->calls, (Calls{std::string("SetName ") + c.text, "Ping"}));
    }
}

TEST_F(WidgetsTest, InputFieldSetTextCutsQuietlyAndInactiveFieldIgnoresTyping) {
    auto* field = w.addComponent<InputField>(w.createObject("Name", canvas));
    field->onEndEdit() = {bindProbe<TextBinding>("SetName")};
    field->setCharacterLimit(4);
    field->setText("Driver");
    EXPECT_EQ(field->text(), "Driv");
    field->object()->setActive(false);
    EXPECT_FALSE(field->type("x"));
    EXPECT_EQ(field->text(), "Driv");
    EXPECT_THAT(probe->calls, ::testing::IsEmpty());
}

TEST_F(WidgetsTest, RectsNestInsideTheReferenceCanvas) {
    auto* panel = w.addComponent<UiRect>(w.createObject("Panel", canvas));
    panel->setOffsets({10, 10, -10, -10});
    auto* badge = w.addComponent<UiRect>(w.createObject("Badge", w.createObject("Group", panel->object())));
    badge->setAnchors({0.5f, 0, 0.5f, 0});
    badge->setOffsets({-50, 0, 50, 40});
    EXPECT_EQ(panel->canvasRect(), glm::vec4(10, 10, 1270, 710));
    // Through an object without a rectangle, to the panel's.
    EXPECT_EQ(badge->canvasRect(), glm::vec4(590, 10, 690, 50));
}

TEST_F(WidgetsTest, StatesAndRepeatedRegistration) {
    auto* label = w.addComponent<Label>(w.createObject("Score", canvas));
    label->setText("12");
    auto* image = w.addComponent<Image>(label->object());
    image->setColor({1, 0, 0, 0.5f});
    auto* button = w.addComponent<Button>(label->object());
    button->setInteractable(false);
    auto* slider = w.addComponent<Slider>(label->object());
    slider->setRange(1, 3);
    // Registering again must leave live components with valid type info.
    registerUiTypes();
    EXPECT_EQ(button->typeName(), "Button");
    EXPECT_EQ(label->state(), nlohmann::json({{"text", "12"}}));
    EXPECT_EQ(image->state(), nlohmann::json::parse(R"({"color": [1, 0, 0, 0.5]})"));
    EXPECT_EQ(button->state(), nlohmann::json({{"interactable", false}}));
    EXPECT_EQ(slider->state(), nlohmann::json({{"value", 1}, {"min", 1}, {"max", 3}}));
}

}  // namespace
}  // namespace kb
