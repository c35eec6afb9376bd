// A script taps buttons the way a finger does: a button that another panel covers cannot be tapped,
// and the script says which object is in the way instead of pressing it anyway.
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

struct TapCase {
    const char* name;
    int panelOrder;  // the panel's order among its siblings; the button has 0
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

TEST_P(ScriptTaps, AButtonUnderAPanelCannotBeTapped) {
    const TapCase& c = GetParam();
    World& w = app_->world();
    Object* canvas = w.createObject("Screen");
    w.addComponent<UiRect>(canvas);
    Object* button = w.createObject("Go", canvas);
    auto* rect = w.addComponent<UiRect>(button);
    rect->setAnchors({0.5f, 0.5f, 0.5f, 0.5f});
    rect->setOffsets({-100, -40, 100, 40});
    w.addComponent<Image>(button);
    w.addComponent<Button>(button);
    Object* panel = w.createObject("Cover", canvas);
    w.addComponent<UiRect>(panel)->setOrder(c.panelOrder);
    w.addComponent<Image>(panel);
    panel->setActive(c.panelShown);
    app_->frame();

    std::istringstream script("press Screen/Go\n");
    std::ostringstream out, err;
    Automation automation(*app_, out, err);
    EXPECT_EQ(automation.run(script, "taps.txt"), c.status) << err.str();
    if (*c.error) {
        EXPECT_NE(err.str().find("taps.txt:1:"), std::string::npos) << err.str();
        EXPECT_NE(err.str().find(c.error), std::string::npos) << err.str();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Covers, ScriptTaps,
    testing::Values(TapCase{"PanelOver", 1, true, 2, "\"Screen/Go\" is covered by \"Screen/Cover\""},
                    TapCase{"PanelUnder", -1, true, 0, ""}, TapCase{"PanelHidden", 1, false, 0, ""}),
    [](const testing::TestParamInfo<TapCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kb::app
