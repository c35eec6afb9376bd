#include "game/missions/route_guide.hpp"

#include <cmath>
#include <optional>
#include <string>

#include "engine/core/field_json.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/log.hpp"
#include "game/missions/element.hpp"
#include "packages/vehicle/vehicle_controller.hpp"

namespace kb::game {

namespace {

// The arrows start a little way ahead of where a leg starts: the way leads in to the first one.
constexpr float kLeadIn = 8;
// Arrows this close ahead of the front axle are under the bus's nose.
constexpr float kUnderNose = 2;
// The turn the painted arrows make next: the first of them, within this many metres ahead, that
// points this many degrees or more off the bus's heading.
constexpr float kTurnHorizon = 40;
constexpr float kTurnAngle = 25;

// Tenths, as a player could read them.
double tenths(float v) {
    const double r = std::round(static_cast<double>(v) * 10) / 10;
    return r == 0 ? 0 : r;  // no "-0"
}

// The top of the solid ground under (x, z): the road, the ridge, the bridge's deck. Trigger volumes and
// the bus itself do not count; nothing solid stands over a lane of the way.
std::optional<float> groundUnder(World& w, glm::vec2 p, const RigidBody* bus) {
    RayHit hit;
    if (!w.system<PhysicsSystem>().raycast({p.x, 100, p.y}, {p.x, -100, p.y}, hit, true, bus))
        return std::nullopt;
    return hit.point.y;
}

}  // namespace

void RouteGuide::describe(Describer<RouteGuide>& d) {
    d.field("Manager", &RouteGuide::Manager);
    d.field("mark", &RouteGuide::mark);
    d.field("pointer", &RouteGuide::pointer);
    d.field("distanceText", &RouteGuide::distanceText);
    d.field("recoverButton", &RouteGuide::recoverButton);
    d.field("showAhead", &RouteGuide::showAhead);
    d.field("lookAhead", &RouteGuide::lookAhead);
    d.field("offRoute", &RouteGuide::offRoute);
    d.field("frontOffset", &RouteGuide::frontOffset);
    d.field("hintSeconds", &RouteGuide::hintSeconds);
    d.operation("Recover", &RouteGuide::Recover);
}

// The leg being driven is the one whose arrows the stop handler shows: to the pick-up, then to the
// drop-off, under the level's root.
int RouteGuide::currentLeg() const {
    const StopView stops = stopsOf(Manager.get());
    if (!stops) return -1;
    for (std::size_t i = 0; i < stops.Arrows->size(); ++i) {
        const Object* root = (*stops.Arrows)[i].get();
        if (root && root->activeInHierarchy()) return static_cast<int>(i);
    }
    return -1;
}

glm::vec2 RouteGuide::busFront() const {
    const Object* bus = Manager ? Manager->missionView().Player.get() : nullptr;
    if (!bus) return glm::vec2(0);
    return ground(bus->position() + bus->forward() * frontOffset);
}

void RouteGuide::startLeg(int leg) {
    leg_ = leg;
    way_ = RouteWay();
    progress_ = 0;
    if (leg < 0) return;
    const StopView stops = stopsOf(Manager.get());
    const Object* root = (*stops.Arrows)[static_cast<std::size_t>(leg)].get();
    const ObjectRef* marker = element(*stops.Parking, leg, std::string(stops.type) + ".Parking");
    std::vector<glm::vec2> points;
    for (std::size_t i = 0; i < root->childCount(); ++i) points.push_back(ground(root->child(i)->position()));
    // The way ends where the front axle stands with the bus in the stop's bay.
    std::vector<glm::vec2> way;
    glm::vec2 end = busFront();
    if (marker && *marker) {
        const Object& m = *marker->get();
        end = ground(m.position() + m.forward() * frontOffset);
    } else {
        Log::error("RouteGuide: no stop marker for leg " + std::to_string(leg) + "; the way ends at the bus");
    }
    if (points.empty()) {
        way.push_back(busFront());
    } else {
        const glm::vec2 next = points.size() > 1 ? points[1] : end;
        const glm::vec2 d = next - points[0];
        way.push_back(glm::dot(d, d) > 0 ? points[0] - glm::normalize(d) * kLeadIn : points[0]);
    }
    way.insert(way.end(), points.begin(), points.end());
    way.push_back(end);
    way_ = RouteWay(std::move(way));
}

bool RouteGuide::playerHasBus() const {
    const MissionController* g = Manager.get();
    const StopView stops = stopsOf(g);
    if (!stops || world()->clock().timeScale() == 0) return false;
    const MissionView level = g->missionView();
    const auto shown = [](const ObjectRef& o) {
        const Object* obj = o.get();
        return obj && obj->activeInHierarchy();
    };
    // The player has the bus in every view they can pick (the chase camera, the bus's angles, the
    // map): the stops' sequences hide the controls while they have it.
    return shown(stops.controls) && !shown(level.Skipbtn) && !shown(level.Level_passed) &&
           !shown(level.Level_failed);
}

void RouteGuide::showArrowsAhead() {
    const StopView stops = stopsOf(Manager.get());
    if (!stops || static_cast<std::size_t>(leg_) >= stops.Arrows->size()) return;
    const Object* root = (*stops.Arrows)[static_cast<std::size_t>(leg_)].get();
    if (!root) return;
    for (std::size_t i = 0; i < root->childCount(); ++i) {
        const float along = way_.arcOf(i + 1);
        const bool ahead = along > progress_ + kUnderNose && along <= progress_ + showAhead;
        Object* arrow = root->child(i);
        if (arrow->activeSelf() != ahead) arrow->setActive(ahead);
    }
}

// Before a turn towards the kerb the way swings out the other way first, as a bus does, and so do
// its arrows; the point a little way ahead that the mark aims at then lies on the wrong side of the
// turn the arrows show. On the way, the mark never points against the turn they make next: it
// points straight on until the turn begins.
void RouteGuide::agreeWithTheArrows() {
    if (guidance_.fix.off > offRoute / 2) return;  // pointing back to the way, not along it
    for (float d = 0; d <= kTurnHorizon; d += 2.5f) {
        const float at = guidance_.fix.along + d;
        if (at + 1 > way_.length()) return;
        const glm::vec2 dir = way_.pointAt(at + 1) - way_.pointAt(at);
        if (glm::dot(dir, dir) < 1e-6f) continue;
        const float turn = signedAngle(heading_, dir);
        if (std::abs(turn) < kTurnAngle) continue;
        if (turn * guidance_.angle < 0) guidance_.angle = 0;
        return;
    }
}

// The banner asking the player to follow the arrows has done its work once the bus is under way.
void RouteGuide::hideHintOnceDriving() {
    if (hintDone_) return;
    const MissionView level = Manager->missionView();
    Object* hint = level.Pic.get();
    if (!hint || !hint->activeSelf()) return;
    if (!hintCounting_) {
        const Object* bus = level.Player.get();
        const VehicleController* vc = bus ? bus->getComponent<VehicleController>() : nullptr;
        hintCounting_ = vc && vc->engineRunning;
        hintLeft_ = hintSeconds;
        return;
    }
    hintLeft_ -= world()->clock().deltaTime();
    if (hintLeft_ <= 0) {
        hint->setActive(false);
        hintDone_ = true;
    }
}

void RouteGuide::start() {
    if (!stopsOf(Manager.get()))
        Log::error("RouteGuide on \"" + object()->path() +
                   "\": Manager is not set, or its stop handler is not: no route guidance");
}

// After the stop handler's sequences of the frame, so a leg's arrows never show in full for a frame.
void RouteGuide::lateUpdate() {
    if (!Manager) return;
    const int leg = currentLeg();
    if (leg != leg_) startLeg(leg);
    hideHintOnceDriving();
    const bool driving = leg_ >= 0 && playerHasBus();
    if (leg_ >= 0) {
        const Object* bus = Manager->missionView().Player.get();
        glm::vec2 heading = bus ? ground(bus->forward()) : glm::vec2(0, 1);
        // A bus standing on its nose or tail has no heading over the ground: keep the last one.
        if (glm::length(heading) > 0.1f) heading_ = glm::normalize(heading);
        guidance_ = guide(way_, busFront(), heading_, progress_, {lookAhead, offRoute});
        agreeWithTheArrows();
        progress_ = guidance_.fix.along;
        showArrowsAhead();
    }
    if (driving != shown_ || (mark && mark->activeSelf() != driving)) {
        shown_ = driving;
        if (mark) mark->setActive(driving);
        if (recoverButton) recoverButton->setActive(driving);
    }
    if (!driving) return;
    if (Object* p = pointer.get())
        p->setLocalRotation(glm::angleAxis(glm::radians(-guidance_.angle), glm::vec3(0, 0, 1)));
    if (Label* t = distanceText.get()) t->setText(std::to_string(std::lround(guidance_.distance)) + " m");
    if (Input::pressed(Key::R)) Recover();
}

void RouteGuide::Recover() {
    if (leg_ < 0 || way_.empty() || !playerHasBus()) {
        Log::info("RouteGuide: the bus can be put back only while it is driven");
        return;
    }
    Object* bus = Manager->missionView().Player.get();
    const StopView stops = stopsOf(Manager.get());
    if (!bus || !stops) return;
    const RouteWay::Fix fix = way_.locate(busFront(), progress_);
    const WayPose pose = poseOnWay(way_, fix.along, frontOffset);
    // On the road under both axles, pitched with it (up the ridge, onto the bridge); where there were
    // no ground at all, level with the stop's bay.
    float bay = 0;
    if (const ObjectRef* m = element(*stops.Parking, leg_, std::string(stops.type) + ".Parking"); m && *m)
        bay = (*m)->position().y;
    const RigidBody* body = bus->getComponent<RigidBody>();
    const glm::vec2 reach = pose.heading * frontOffset;
    const float front = groundUnder(*world(), pose.centre + reach, body).value_or(bay);
    const float rear = groundUnder(*world(), pose.centre - reach, body).value_or(bay);
    const float pitch = frontOffset > 0 ? std::atan2(front - rear, 2 * frontOffset) : 0;
    bus->setPosition({pose.centre.x, (front + rear) / 2 + 0.02f, pose.centre.y});
    bus->setRotation(glm::angleAxis(std::atan2(pose.heading.x, pose.heading.y), glm::vec3(0, 1, 0)) *
                     glm::angleAxis(-pitch, glm::vec3(1, 0, 0)));
    progress_ = pose.frontAlong;
    heading_ = pose.heading;
    Log::info("RouteGuide: the bus is put back on the way, " + std::to_string(std::lround(progress_)) +
              " m along");
}

nlohmann::json RouteGuide::state() const {
    return {{"leg", leg_},
            {"angle", tenths(guidance_.angle)},
            {"distance", tenths(guidance_.distance)},
            {"along", tenths(progress_)},
            {"off", tenths(guidance_.fix.off)},
            {"shown", shown_}};
}

}  // namespace kb::game
