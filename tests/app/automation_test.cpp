// A script reaches widgets the way a finger does: a button, slider or input field that another panel
// covers cannot be tapped, dragged or typed into, and the script says which object is in the way
// instead of doing it anyway.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/automation.hpp"
#include "engine/ui/widgets.hpp"
#include "tests/support/headless_game.hpp"

namespace kb::app {
namespace {

namespace fs = std::filesystem;

enum class Widget { Button, Slider, Field };

struct TapCase {
    const char* name;
    Widget widget;
    const char* command;  // what the script does to Screen/Go
    int panelOrder;       // the panel's order among its siblings; the widget has 0
    bool panelShown;
    int status;
    const char* error;  // part of what the script reports, or empty
};

class ScriptTaps : public testing::TestWithParam<TapCase> {
protected:
    void SetUp() override { ASSERT_TRUE(game_.app->start()); }

    test::HeadlessGame game_{fs::path(KERBSIDE_SOURCE_DIR) / "tests/scripts/engine-demo"};
    GameApp* app_ = game_.app.get();
};

TEST_P(ScriptTaps, AWidgetUnderAPanelCannotBeReached) {
    const TapCase& c = GetParam();
    World& w = app_->world();
    Object* canvas = w.createObject("Screen");
    w.addComponent<UiRect>(canvas);
    Object* button = w.createObject("Go", canvas);
    auto* rect = w.addComponent<UiRect>(button);
    rect->setAnchors({0.5f, 0.5f, 0.5f, 0.5f});
    rect->setOffsets({-100, -40, 100, 40});
    w.addComponent<Image>(button);
    auto* slider = c.widget == Widget::Slider ? w.addComponent<Slider>(button) : nullptr;
    auto* field = c.widget == Widget::Field ? w.addComponent<InputField>(button) : nullptr;
    if (c.widget == Widget::Button) w.addComponent<Button>(button);
    Object* panel = w.createObject("Cover", canvas);
    w.addComponent<UiRect>(panel)->setOrder(c.panelOrder);
    w.addComponent<Image>(panel);
    panel->setActive(c.panelShown);
    app_->frame();

    std::istringstream script(std::string(c.command) + "\n");
    std::ostringstream out, err;
    Automation automation(*app_, out, err);
    EXPECT_EQ(automation.run(script, "taps.txt"), c.status) << err.str();
    if (*c.error) {
        EXPECT_NE(err.str().find("taps.txt:1:"), std::string::npos) << err.str();
        EXPECT_NE(err.str().find(c.error), std::string::npos) << err.str();
    }
    // Nothing reached a covered widget.
    if (slider) {
        EXPECT_EQ(slider->value() == 0.5f, c.status == 0);
    }
    if (field) {
        EXPECT_EQ(field->text() == "hi", c.status == 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Covers, ScriptTaps,
    testing::Values(TapCase{"PanelOver", Widget::Button, "press Screen/Go", 1, true, 2,
                            "\"Screen/Go\" is covered by \"Screen/Cover\": a player cannot tap it"},
                    TapCase{"PanelUnder", Widget::Button, "press Screen/Go", -1, true, 0, ""},
                    TapCase{"PanelHidden", Widget::Button, "press Screen/Go", 1, false, 0, ""},
                    TapCase{"SliderUnderPanel", Widget::Slider, "slide Screen/Go 0.5", 1, true, 2,
                            "a player cannot drag it"},
                    TapCase{"SliderOnTop", Widget::Slider, "slide Screen/Go 0.5", -1, true, 0, ""},
                    TapCase{"FieldUnderPanel", Widget::Field, "type Screen/Go hi", 1, true, 2,
                            "a player cannot type into it"},
                    TapCase{"FieldOnTop", Widget::Field, "type Screen/Go hi", -1, true, 0, ""}),
    [](const testing::TestParamInfo<TapCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kb::app
