// A script taps buttons the way a finger does: a button that another panel covers cannot be tapped,
// and the script says which object is in the way instead of pressing it anyway.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "app/automation.hpp"
#include "app/game_app.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/widgets.hpp"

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
    void SetUp() override {
        Log::setEcho(false);
        char tmpl[] = "/tmp/kerbside-automation-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        data_ = tmpl;
        Options o;
        o.headless = true;
        o.dataDir = data_.string();
        o.assetsDir = (fs::path(KERBSIDE_SOURCE_DIR) / "tests/scripts/engine-demo").string();
        app_ = std::make_unique<GameApp>(o);
        ASSERT_TRUE(app_->start());
    }
    void TearDown() override {
        app_.reset();
        fs::remove_all(data_);
    }

    fs::path data_;
    std::unique_ptr<GameApp> app_;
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
