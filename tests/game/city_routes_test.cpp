// Every city level can be driven with the keyboard alone: a driver who follows the arrows painted on
// the road, holding and releasing the arrow keys, gets from the level's start into the pick-up bay and
// from there into the drop-off bay. Nothing moves the bus by code but the stops themselves, so this
// catches arrows that lead into a building or the roadworks, turns the bus cannot steer, kerbs it gets
// stuck on, and a bus that will not drive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "city_game.hpp"
#include "engine/platform/input.hpp"
#include "engine/ui/widgets.hpp"
#include "game/state/keys.hpp"
#include "packages/vehicle/vehicle_controller.hpp"

namespace kb::game {
namespace {

glm::vec2 flat(const glm::vec3& p) {
    return {p.x, p.z};
}

// The driver: follows a way of points by pure pursuit from the rear axle, and turns what it wants
// into the arrow keys a player would hold: Up to go, Down to brake, Left and Right to steer, a key
// held or let go each frame.
class KeyboardDriver {
public:
    KeyboardDriver(Object& bus, VehicleController& vehicle) : bus_(bus), vehicle_(vehicle) {
        for (const ObjectRef& w : vehicle.wheels) {
            if (w->localPosition().z > 0)
                front_.push_back(w.get());
            else
                rear_.push_back(w.get());
        }
    }

    void follow(std::vector<glm::vec2> way) {
        way_ = std::move(way);
        along_ = 0;
    }

    // Sets the keys for this frame; the distance left to the end of the way.
    float drive() {
        const glm::vec2 rear = axle(rear_), front = axle(front_);
        const glm::vec2 heading = glm::normalize(front - rear);
        const float speed = vehicle_.speedKmh() / 3.6f;

        // Where on the way the front axle is: the nearest point of the next few segments.
        float bestD = 1e9f;
        std::size_t best = along_;
        for (std::size_t i = along_; i + 1 < way_.size() && i < along_ + 8; ++i) {
            const float d = glm::distance(front, nearestOn(front, i));
            if (d < bestD) bestD = d, best = i;
        }
        along_ = best;
        // Steer the front axle onto the way: its heading there, a little ahead for the time the wheels
        // take to turn, and back towards the line by how far off it is.
        const glm::vec2 onWay = nearestOn(front, along_);
        const glm::vec2 tangent = directionAhead(onWay, 1.0f + 0.35f * speed);
        const float headingError = std::atan2(cross(heading, tangent), glm::dot(heading, tangent));
        const float offRight = cross(tangent, front - onWay);  // > 0: the front is right of the way
        const float wantSteer = headingError - std::atan(1.5f * offRight / (speed + 1.0f));
        const float steer = steerAngle();
        const float tolerance = glm::radians(1.0f);
        const bool right = wantSteer > steer + tolerance || (wantSteer > tolerance && steer < wantSteer);
        const bool left = wantSteer < steer - tolerance || (wantSteer < -tolerance && steer > wantSteer);
        Input::setKey(Key::Right, right && !left);
        Input::setKey(Key::Left, left && !right);

        // Slow for the turns and the stop ahead.
        const float toGo = remaining(front);
        float wanted = 32 / 3.6f;
        if (turnAhead(30)) wanted = 14 / 3.6f;
        wanted = std::min(wanted, 2.5f + 0.25f * toGo);
        Input::setKey(Key::Up, speed < wanted - 0.3f);
        Input::setKey(Key::Down, speed > wanted + 1.0f && speed > 1.0f);
        return toGo;
    }

    static void letGo() {
        for (Key k : {Key::Up, Key::Down, Key::Left, Key::Right}) Input::setKey(k, false);
    }

    glm::vec2 rearAxle() const { return axle(rear_); }
    glm::vec2 frontAxle() const { return axle(front_); }
    std::size_t along() const { return along_; }

private:
    // Positive when b lies to the right of a (the bus's +X side, seen from above with +Z ahead).
    static float cross(glm::vec2 a, glm::vec2 b) { return a.y * b.x - a.x * b.y; }
    glm::vec2 nearestOn(glm::vec2 p, std::size_t i) const {
        if (i + 1 >= way_.size()) return way_.back();
        const glm::vec2 a = way_[i], ab = way_[i + 1] - a;
        const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
        return a + t * ab;
    }
    // The way's direction `distance` ahead of the point p on segment along_.
    glm::vec2 directionAhead(glm::vec2 p, float distance) const {
        std::size_t i = along_;
        glm::vec2 a = p;
        while (i + 1 < way_.size()) {
            const float d = glm::distance(a, way_[i + 1]);
            if (d >= distance || i + 2 >= way_.size()) return glm::normalize(way_[i + 1] - way_[i]);
            distance -= d;
            a = way_[++i];
        }
        return glm::normalize(way_.back() - way_[way_.size() - 2]);
    }
    glm::vec2 axle(const std::vector<Object*>& wheels) const {
        glm::vec2 sum{0};
        for (Object* w : wheels) sum += flat(w->position());
        return sum / static_cast<float>(wheels.size());
    }
    // The front wheels' angle from the bus's heading, positive to the right, as the player sees it.
    float steerAngle() const {
        const glm::vec3 axleDir = front_[0]->rotation() * glm::vec3(0, 1, 0);
        glm::vec3 rolls = glm::cross(axleDir, glm::vec3(0, 1, 0));
        const glm::vec3 fwd = bus_.forward();
        if (glm::dot(rolls, fwd) < 0) rolls = -rolls;
        const glm::vec3 right = bus_.rotation() * glm::vec3(1, 0, 0);
        return std::atan2(glm::dot(rolls, right), glm::dot(rolls, fwd));
    }
    float remaining(glm::vec2 from) const {
        float d = glm::distance(from, way_[std::min(along_ + 1, way_.size() - 1)]);
        for (std::size_t i = along_ + 1; i + 1 < way_.size(); ++i) d += glm::distance(way_[i], way_[i + 1]);
        return d;
    }
    // Whether the way bends by more than 20 degrees within `metres` ahead.
    bool turnAhead(float metres) const {
        if (along_ + 1 >= way_.size()) return false;
        const glm::vec2 now = glm::normalize(way_[along_ + 1] - way_[along_]);
        float run = 0;
        for (std::size_t i = along_ + 1; i + 1 < way_.size() && run < metres; ++i) {
            const glm::vec2 d = way_[i + 1] - way_[i];
            run += glm::length(d);
            if (glm::dot(now, glm::normalize(d)) < std::cos(glm::radians(20.0f))) return true;
        }
        return false;
    }

    Object& bus_;
    VehicleController& vehicle_;
    std::vector<Object*> front_, rear_;
    std::vector<glm::vec2> way_;
    std::size_t along_ = 0;
};

class CityRoute : public test::CityScene, public testing::WithParamInterface<int> {
protected:
    void TearDown() override {
        KeyboardDriver::letGo();
        Input::reset();
        CityScene::TearDown();
    }

    // The way the arrows of `route` paint, from where the bus stands to the marker at its end.
    std::vector<glm::vec2> wayOf(Object& route, Object& marker) {
        std::vector<glm::vec2> way{driver_->frontAxle()};
        for (std::size_t i = 0; i < route.childCount(); ++i) way.push_back(flat(route.child(i)->position()));
        const glm::vec3 end = marker.position() + marker.forward() * 4.0f;
        way.push_back(flat(end));
        return way;
    }

    // Drives along the arrows of `route` until `arrived` holds; fails with where the bus got stuck.
    template <class Arrived>
    void driveUntil(Object& route, Object& marker, Arrived arrived, const char* leg) {
        EXPECT_TRUE(route.activeInHierarchy()) << leg << ": its arrows are not shown";
        ASSERT_GT(route.childCount(), 0u) << leg << ": no arrows";
        driver_->follow(wayOf(route, marker));
        glm::vec2 lastPlace = driver_->rearAxle();
        for (int frame = 0; frame < 60 * 240; ++frame) {
            if (arrived()) {
                KeyboardDriver::letGo();
                return;
            }
            driver_->drive();
            app_->frame();
            for (const ObjectRef& w : vehicle_->wheels) {
                const float lift = w->position().y - vehicle_->wheelRadius.value;
                if (lift > 0.08f) kerbFrames_++;
            }
            // Ten seconds without moving three metres: stuck.
            if (frame % 600 == 599) {
                if (glm::distance(driver_->rearAxle(), lastPlace) < 3) break;
                lastPlace = driver_->rearAxle();
            }
        }
        KeyboardDriver::letGo();
        const glm::vec3 p = bus_->position();
        FAIL() << leg << ": the bus did not get there; it stands at (" << p.x << ", " << p.z << ") at "
               << vehicle_->speedKmh() << " km/h, past arrow " << driver_->along() << " of "
               << route.childCount() << ", " << vehicle_->wheelsOnGround() << " wheels on the ground";
    }

    Object* bus_ = nullptr;
    VehicleController* vehicle_ = nullptr;
    std::unique_ptr<KeyboardDriver> driver_;
    int kerbFrames_ = 0;
};

TEST_P(CityRoute, ALevelDrivenByTheKeyboardFromStartToDropOff) {
    const int level = GetParam();
    loadCity(level);
    if (gameplay_->Skipbtn->activeInHierarchy()) gameplay_->Skip();
    bus_ = gameplay_->Player.get();
    vehicle_ = bus_->getComponent<VehicleController>();
    ASSERT_NE(vehicle_, nullptr);
    driver_ = std::make_unique<KeyboardDriver>(*bus_, *vehicle_);

    // The player starts the engine once the level hands over the bus.
    Object* start = gameplay_->EngineStart.get();
    ASSERT_TRUE(runUntil([&] { return start->activeInHierarchy(); }, 40))
        << "the engine-start button never showed";
    ASSERT_TRUE(start->getComponent<Button>()->press());
    app_->frame();
    ASSERT_TRUE(vehicle_->engineRunning);

    const int k = level + 1;
    Object* controls = player_->controls.get();
    ASSERT_NO_FATAL_FAILURE(driveUntil(
        *player_->Arrows[2 * level].get(), *player_->Parking[2 * level].get(),
        [&] { return !controls->activeSelf(); }, "to the pick-up"));
    // The stop parks the bus, the walkers board, and the bus is handed back.
    ASSERT_TRUE(runUntil([&] { return controls->activeSelf(); }, 45)) << "the pick-up never ended";
    for (const ObjectRef& w : player_->walkers(k)) EXPECT_FALSE(w) << "a walker was left at the stop";

    ASSERT_NO_FATAL_FAILURE(driveUntil(
        *player_->Arrows[2 * level + 1].get(), *player_->Parking[2 * level + 1].get(),
        [&] { return !controls->activeSelf(); }, "to the drop-off"));
    ASSERT_TRUE(runUntil([&] { return gameplay_->Level_passed->activeSelf(); }, 45)) << "no level complete";
    EXPECT_EQ(keys::Level.get(), k);
    EXPECT_EQ(keys::TotalCash.get(), 1000);
    EXPECT_EQ(kerbFrames_, 0) << "wheel-frames up on a kerb";
}

INSTANTIATE_TEST_SUITE_P(TenLevels, CityRoute, testing::Range(0, 10),
                         [](const testing::TestParamInfo<int>& i) {
                             return "Level" + std::to_string(i.param);
                         });

}  // namespace
}  // namespace kb::game
