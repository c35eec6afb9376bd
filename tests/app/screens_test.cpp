// What the player sees, on SDL's offscreen driver: the bus in its livery at the level's start, another
// livery giving another colour, the level-complete panel once the level is done, and the showroom bus
// of the main menu in the livery its arrows choose. The checks look
// at broad regions and colour families, not exact pixels, so looks can change without breaking them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/automation.hpp"
#include "app/game_app.hpp"
#include "engine/platform/log.hpp"
#include "tests/support/offscreen_game.hpp"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace kb::app {
namespace {

namespace fs = std::filesystem;

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    // Share of the pixels in the region (fractions of the picture) that pass `test`.
    template <class Test>
    double share(float x0, float y0, float x1, float y1, Test test) const {
        int hits = 0, all = 0;
        for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); ++y)
            for (int x = static_cast<int>(x0 * w); x < static_cast<int>(x1 * w); ++x) {
                const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
                hits += test(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f) ? 1 : 0;
                ++all;
            }
        return all ? static_cast<double>(hits) / all : 0;
    }
};

bool reddish(float r, float g, float b) {
    return r > g + 0.3f && r > b + 0.3f;
}
bool greenish(float r, float g, float b) {
    return g > r + 0.15f && g > b + 0.1f;
}
bool buttonBlue(float r, float g, float b) {
    return b > 0.6f && b > r + 0.4f && g > r + 0.1f;
}

class Screens : public test::OffscreenGameTest {
protected:
    void run(const std::string& script) {
        std::istringstream in(script);
        std::ostringstream out, err;
        Automation a(*app_, out, err);
        ASSERT_EQ(a.run(in, "screens"), 0) << err.str();
    }
    Picture shot(const std::string& name) {
        const fs::path file = dir_.path() / (name + ".png");
        run("screenshot " + file.string() + "\n");
        Picture p;
        int n = 0;
        unsigned char* data = stbi_load(file.c_str(), &p.w, &p.h, &n, 3);
        EXPECT_NE(data, nullptr) << file;
        if (data) {
            p.rgb.assign(data, data + static_cast<std::size_t>(p.w) * p.h * 3);
            stbi_image_free(data);
        }
        return p;
    }
    // From the splash past the profile's welcome step to city level 1 with its intro skipped.
    void toLevelStart() {
        run("seconds 5.1\npress Canvas/Profile_Panel/WelcomePanel/Start\npress Canvas/Profile_Panel/Back\n"
            "press Canvas/Panel/Play\nseconds 4.5\nframes 1\n"
            "press Canvas/ModePanel/City\nseconds 4\n"
            "press Canvas/LevelPanel/L1\nseconds 4\nframes 3\n"
            "press Canvas/Skipbtn\nframes 30\n");
    }
};

// The follow camera looks down at the bus from high behind it: its livery fills the middle of the
// lower half of the view, between the road ahead and the engine-start button.
constexpr float kBus[] = {0.465f, 0.58f, 0.535f, 0.8f};

TEST_F(Screens, TheBusIsOnScreenInItsLiveryAndTheCompletePanelComesAfterTheLevel) {
    toLevelStart();
    Picture start = shot("start");
    EXPECT_GT(start.share(kBus[0], kBus[1], kBus[2], kBus[3], reddish), 0.5) << "the red bus of livery 0";
    // The Next button of the level-complete panel is not there yet.
    EXPECT_LT(start.share(0.62f, 0.61f, 0.78f, 0.69f, buttonBlue), 0.1);

    run("move tag:Player @Player003.Parking[0]\nseconds 33\nmove tag:Player @Player003.Parking[1]\nseconds "
        "26\n");
    Picture done = shot("done");
    EXPECT_GT(done.share(0.62f, 0.61f, 0.78f, 0.69f, buttonBlue), 0.6) << "the Next button on the panel";
}

TEST_F(Screens, AnotherLiveryGivesTheBusAnotherColour) {
    app_->prefs().setInt("counter", 3);  // the green livery, as the main menu would store it
    toLevelStart();
    Picture start = shot("green");
    EXPECT_GT(start.share(kBus[0], kBus[1], kBus[2], kBus[3], greenish), 0.5);
    EXPECT_LT(start.share(kBus[0], kBus[1], kBus[2], kBus[3], reddish), 0.05);
}

// The main menu's camera looks at the showroom bus on its stand in the middle of the view.
constexpr float kShowroomBus[] = {0.4f, 0.38f, 0.58f, 0.6f};

bool bluish(float r, float g, float b) {
    return b > r + 0.3f && b > g + 0.2f;
}

TEST_F(Screens, TheShowroomBusWearsTheLiveryTheArrowsChoose) {
    run("seconds 5.1\npress Canvas/Profile_Panel/WelcomePanel/Start\npress Canvas/Profile_Panel/Back\nframes "
        "2\n");
    Picture red = shot("showroom-red");
    EXPECT_GT(red.share(kShowroomBus[0], kShowroomBus[1], kShowroomBus[2], kShowroomBus[3], reddish), 0.3);
    run("press Canvas/Panel/LeftBtn\npress Canvas/Panel/LeftBtn\nframes 2\n");
    Picture blue = shot("showroom-blue");
    EXPECT_GT(blue.share(kShowroomBus[0], kShowroomBus[1], kShowroomBus[2], kShowroomBus[3], bluish), 0.3);
    EXPECT_LT(blue.share(kShowroomBus[0], kShowroomBus[1], kShowroomBus[2], kShowroomBus[3], reddish), 0.05);
}

}  // namespace
}  // namespace kb::app
