#include "game/missions/autopilot.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/object.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/log.hpp"
#include "game/missions/mission.hpp"
#include "game/missions/route.hpp"
#include "packages/vehicle/vehicle_controller.hpp"

namespace kb::game {

void Autopilot::describe(Describer<Autopilot>&) {}

void Autopilot::start() {
    findParts();
}

// The bus it drives is its own object: the vehicle on it, its wheels, and the stop handler whose
// arrows show the way.
bool Autopilot::findParts() {
    if (vehicle_ && stops_ && !front_.empty() && !rear_.empty()) return true;
    Object* bus = object();
    if (!bus) return false;
    vehicle_ = bus->getComponent<VehicleController>();
    stops_ = bus->getComponent<StopHandler>();
    front_.clear();
    rear_.clear();
    if (vehicle_)
        for (const ObjectRef& w : vehicle_->wheels) {
            if (!w) continue;
            (w->localPosition().z > 0 ? front_ : rear_).push_back(w);
        }
    if (vehicle_ && stops_ && !front_.empty() && !rear_.empty()) return true;
    Log::error(
        "Autopilot on \"" + bus->path() +
        "\" needs a VehicleController with front and rear wheels and a stop handler on the same object");
    setEnabled(false);
    return false;
}

// The leg whose arrows and bay are both shown: the stops show the next leg's pair as they hand the bus
// back, and hide the pair they were driven to.
int Autopilot::shownLeg() const {
    const StopView s = stops_->stopView();
    if (!s) return -1;
    const std::size_t legs = std::min(s.Arrows->size(), s.Parking->size());
    for (std::size_t i = 0; i < legs; ++i) {
        const Object* arrows = (*s.Arrows)[i].get();
        const Object* bay = (*s.Parking)[i].get();
        if (arrows && bay && arrows->activeInHierarchy() && bay->activeInHierarchy() && arrows->childCount())
            return static_cast<int>(i);
    }
    return -1;
}

void Autopilot::lateUpdate() {
    if (!findParts()) return;
    const StopView s = stops_->stopView();
    const Object* controls = s.controls.get();
    const bool handsOn = vehicle_->engineRunning && controls && controls->activeInHierarchy();
    const int leg = handsOn ? shownLeg() : -1;
    if (leg < 0) {
        if (holding_) letGo();
        holding_ = false;
        return;
    }
    if (leg != leg_) {
        leg_ = leg;
        follow(routeWay(frontAxle(), *(*s.Arrows)[leg].get(), *(*s.Parking)[leg].get()));
    }
    drive();
    holding_ = true;
}

void Autopilot::onDisable() {
    if (holding_) letGo();
    holding_ = false;
}

void Autopilot::letGo() {
    for (Key k : {Key::Up, Key::Down, Key::Left, Key::Right}) Input::setKey(k, false);
}

std::vector<glm::vec2> Autopilot::routeWay(glm::vec2 from, const Object& route, const Object& marker) {
    std::vector<glm::vec2> way{from};
    for (std::size_t i = 0; i < route.childCount(); ++i) way.push_back(ground(route.child(i)->position()));
    way.push_back(ground(marker.position() + marker.forward() * 4.0f));
    return way;
}

void Autopilot::follow(std::vector<glm::vec2> way) {
    way_ = std::move(way);
    along_ = 0;
}

// The driver steers the front axle onto the way (its heading there and back towards the line by how
// far off it is), and turns what it wants into the arrow keys a player would hold: Up to go, Down to
// brake, Left and Right to steer, each held or let go every frame. It watches where the wheels point
// rather than counting how long a key was held, so it copes with however the steering answers.
void Autopilot::drive() {
    const glm::vec2 rear = axle(rear_), front = axle(front_);
    const glm::vec2 heading = glm::normalize(front - rear);
    const float speed = vehicle_->speedKmh() / 3.6f;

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
}

glm::vec2 Autopilot::nearestOn(glm::vec2 p, std::size_t i) const {
    if (i + 1 >= way_.size()) return way_.back();
    const glm::vec2 a = way_[i], ab = way_[i + 1] - a;
    const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
    return a + t * ab;
}

// The way's direction `distance` ahead of the point p on segment along_.
glm::vec2 Autopilot::directionAhead(glm::vec2 p, float distance) const {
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

glm::vec2 Autopilot::axle(const std::vector<ObjectRef>& wheels) const {
    glm::vec2 sum{0};
    int n = 0;
    for (const ObjectRef& w : wheels)
        if (const Object* o = w.get()) sum += ground(o->position()), ++n;
    return n ? sum / static_cast<float>(n) : sum;
}

// The front wheels' angle from the bus's heading, positive to the right, as the player sees it.
float Autopilot::steerAngle() const {
    const Object& bus = *object();
    const glm::vec3 axleDir = front_[0]->rotation() * glm::vec3(0, 1, 0);
    glm::vec3 rolls = glm::cross(axleDir, glm::vec3(0, 1, 0));
    const glm::vec3 fwd = bus.forward();
    if (glm::dot(rolls, fwd) < 0) rolls = -rolls;
    const glm::vec3 right = bus.rotation() * glm::vec3(1, 0, 0);
    return std::atan2(glm::dot(rolls, right), glm::dot(rolls, fwd));
}

float Autopilot::remaining(glm::vec2 from) const {
    float d = glm::distance(from, way_[std::min(along_ + 1, way_.size() - 1)]);
    for (std::size_t i = along_ + 1; i + 1 < way_.size(); ++i) d += glm::distance(way_[i], way_[i + 1]);
    return d;
}

// Whether the way bends by more than 20 degrees within `metres` ahead.
bool Autopilot::turnAhead(float metres) const {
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

}  // namespace kb::game
