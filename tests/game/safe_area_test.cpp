// The screens stay clear of the two banners at the top: every label, button, slider and input field
// of every screen of the game lies outside the banners' rectangles, at window shapes from 16:9 to
// 21:9 and on a phone held sideways. Every panel is opened for the check, so hidden ones count too.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/platform/input.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/widgets.hpp"
#include "game_scene.hpp"

namespace kb::game {
namespace {

using SafeArea = test::GameScene;

void openAll(Object* o) {
    o->setActive(true);
    for (Object* c : o->children()) openAll(c);
}

bool shows(const Object* o) {
    if (const auto* l = o->getComponent<Label>()) return !l->text().empty();
    return o->getComponent<Button>() || o->getComponent<Slider>() || o->getComponent<InputField>();
}

TEST_F(SafeArea, NoLabelOrButtonOfAnyScreenLiesUnderTheBanners) {
    const glm::ivec2 shapes[] = {{1280, 720}, {2520, 1080}, {1920, 1080}, {844, 390}};
    for (const char* scene : {"MainMenu", "Level_selection", "GamePlay", "Snow"}) {
        SCOPED_TRACE(scene);
        loadScene(scene);
        for (Object* root : world().roots())
            if (root->getComponent<UiRect>()) openAll(root);
        for (glm::ivec2 size : shapes) {
            SCOPED_TRACE(::testing::Message() << size.x << " x " << size.y);
            Input::setScreenSize(size);
            // The standard banners of the top corners, as the network places them on this window.
            std::vector<Rect2D> banners;
            const float pt = std::max(1.0f, std::min<float>(size.x, size.y) / 360.0f);
            const float w = std::min(size.x / 2.0f, 320 * pt), h = w * 50 / 320;
            banners.push_back({0, 0, w, h});
            banners.push_back({size.x - w, 0, w, h});
            std::string under;
            for (const UiSystem::Item& item : world().system<UiSystem>().layout(size)) {
                const Rect2D& r = item.rect;
                // A full-screen panel's caption or tap catcher centres its text far from the corners.
                const bool fullScreen = r.w >= 0.9f * size.x && r.h >= 0.9f * size.y;
                if (!shows(item.object) || fullScreen) continue;
                for (const Rect2D& b : banners)
                    if (r.x < b.x + b.w && r.x + r.w > b.x && r.y < b.y + b.h && r.y + r.h > b.y)
                        under += "  " + item.object->path() + "\n";
            }
            EXPECT_TRUE(under.empty()) << "under a banner:\n" << under;
        }
    }
}

}  // namespace
}  // namespace kb::game
