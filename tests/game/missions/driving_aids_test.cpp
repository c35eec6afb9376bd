// The route guidance and the autopilot work on a level of either campaign: both follow the leg whose
// arrows the campaign's stop handler shows, and keep their hands off while a stop has the bus.
#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/input.hpp"
#include "game/missions/autopilot.hpp"
#include "game/missions/route_guide.hpp"
#include "tests/game/missions/city_world.hpp"
#include "tests/game/missions/snow_world.hpp"

namespace kb::game::test {
namespace {

// What the aids need of a level, from either campaign's world.
struct AidsLevel {
    std::unique_ptr<MissionWorld> world;
    MissionController* controller;
    StopHandler* stops;
    Object* bus;
    VehicleController* vehicle;
    std::vector<ObjectRef>* arrows;
    std::vector<ObjectRef>* parking;
    ObjectRef controls;
};

AidsLevel cityLevel() {
    auto cw = std::make_unique<CityWorld>(5);
    CityScene s = cw->city;
    return {std::move(cw),    s.gp, s.stops, s.bus, s.vehicle, &s.stops->Arrows, &s.stops->Parking,
            s.stops->controls};
}
AidsLevel snowLevel() {
    auto sw = std::make_unique<SnowWorld>(5);
    SnowScene s = sw->snow;
    return {std::move(sw),    s.gp, s.stops, s.bus, s.vehicle, &s.stops->Arrows, &s.stops->Parking,
            s.stops->controls};
}

TEST(DrivingAids, FollowTheShownLegOfEitherCampaignAndLetGoWhileAStopHasTheBus) {
    const std::vector<std::pair<const char*, AidsLevel (*)()>> campaigns = {{"city", &cityLevel},
                                                                            {"snow", &snowLevel}};
    for (const auto& [name, make] : campaigns) {
        SCOPED_TRACE(name);
        kb::test::InputGuard keys;  // the autopilot holds keys through the engine's Input
        AidsLevel l = make();
        MissionWorld& mw = *l.world;
        // Leg 10 (stop 6's pick-up) shown with its arrows ahead of the bus and its bay beyond them.
        for (std::size_t i = 0; i < l.arrows->size(); ++i) (*l.arrows)[i]->setActive(i == 10);
        for (std::size_t i = 0; i < l.parking->size(); ++i) (*l.parking)[i]->setActive(i == 10);
        Object& root = *(*l.arrows)[10].get();
        for (int i = 1; i <= 3; ++i) mw.make("Arrow", true, &root)->setPosition({500, 0, 500 + 20.0f * i});
        (*l.parking)[10]->setPosition({500, 0, 600});
        for (float z : {4.0f, -3.0f}) {
            Object* wheel = mw.make("Wheel", true, l.bus);
            wheel->setLocalPosition({0, 0, z});
            l.vehicle->wheels.emplace_back(wheel);
        }
        l.bus->setPosition({500, 0, 500});
        l.bus->setRotation(glm::quat(1, 0, 0, 0));
        Object* hud = mw.make("Guide");
        auto* guide = mw.w.addComponent<RouteGuide>(hud);
        guide->Manager = l.controller;
        auto* pilot = mw.w.addComponent<Autopilot>(l.bus);
        l.vehicle->engineRunning = true;
        mw.frames(2);

        EXPECT_EQ(guide->leg(), 10);
        EXPECT_TRUE(guide->playerHasBus());
        EXPECT_EQ(pilot->leg(), 10);
        EXPECT_TRUE(Input::held(Key::Up)) << "the autopilot drives on towards the bay";
        l.controls->setActive(false);  // a stop takes the bus
        mw.frames(1);
        EXPECT_FALSE(guide->playerHasBus());
        EXPECT_FALSE(Input::held(Key::Up));
        EXPECT_TRUE(mw.takeLog(LogLevel::Error).empty());
    }
}

}  // namespace
}  // namespace kb::game::test
