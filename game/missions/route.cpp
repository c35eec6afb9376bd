#include "game/missions/route.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace kb::game {

namespace {

constexpr float kBackUp = 5;       // metres behind the last fix still searched
constexpr float kJumpSlack = 25;   // metres ahead searched at no cost
constexpr float kJumpCost = 0.1f;  // metres of distance a metre further along is worth beyond that

}  // namespace

float signedAngle(glm::vec2 heading, glm::vec2 to) {
    const float a = glm::degrees(std::atan2(cross(heading, to), glm::dot(heading, to)));
    return a <= -180 ? 180 : a;
}

RouteWay::RouteWay(std::vector<glm::vec2> points) : points_(std::move(points)) {
    arcs_.reserve(points_.size());
    for (std::size_t i = 0; i < points_.size(); ++i)
        arcs_.push_back(i == 0 ? 0 : arcs_.back() + glm::distance(points_[i - 1], points_[i]));
}

glm::vec2 RouteWay::pointAt(float along) const {
    if (points_.empty()) return glm::vec2(0);
    if (along <= 0) return points_.front();
    const auto it = std::upper_bound(arcs_.begin(), arcs_.end(), along);
    if (it == arcs_.end()) return points_.back();
    const std::size_t i = static_cast<std::size_t>(it - arcs_.begin());
    const float span = arcs_[i] - arcs_[i - 1];
    const float t = span > 0 ? (along - arcs_[i - 1]) / span : 0;
    return glm::mix(points_[i - 1], points_[i], t);
}

RouteWay::Fix RouteWay::locate(glm::vec2 p, float from) const {
    Fix best;
    if (points_.empty()) return best;
    if (points_.size() == 1) return {0, glm::distance(p, points_[0]), points_[0]};
    const float lowest = std::max(0.0f, from - kBackUp);
    float bestCost = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i + 1 < points_.size(); ++i) {
        if (arcs_[i + 1] < lowest) continue;
        const glm::vec2 a = points_[i], ab = points_[i + 1] - a;
        const float len2 = glm::dot(ab, ab);
        float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0;
        float along = arcs_[i] + t * (arcs_[i + 1] - arcs_[i]);
        if (along < lowest) {  // only the part of this segment from `lowest` on
            along = lowest;
            t = (lowest - arcs_[i]) / (arcs_[i + 1] - arcs_[i]);
        }
        const glm::vec2 q = a + t * ab;
        const float off = glm::distance(p, q);
        const float cost = off + kJumpCost * std::max(0.0f, along - from - kJumpSlack);
        if (cost < bestCost) bestCost = cost, best = {along, off, q};
    }
    return best;
}

Guidance guide(const RouteWay& way, glm::vec2 front, glm::vec2 heading, float from, const GuideSettings& s) {
    Guidance g;
    if (way.empty()) return g;
    g.fix = way.locate(front, from);
    // On the way the mark leads ahead along it; the further off, the more it points straight back.
    const float lead = s.offRoute > 0 ? s.lookAhead * std::max(0.0f, 1 - g.fix.off / s.offRoute) : 0;
    const glm::vec2 target = way.pointAt(std::min(way.length(), g.fix.along + lead));
    const glm::vec2 to = target - front;
    g.angle = glm::dot(to, to) > 1e-6f ? signedAngle(heading, to) : 0;
    g.distance = g.fix.off + (way.length() - g.fix.along);
    return g;
}

WayPose poseOnWay(const RouteWay& way, float frontAlong, float frontOffset) {
    WayPose pose;
    // Far enough along that the whole of the bus from its centre to its front axle is on the way.
    pose.frontAlong = std::clamp(frontAlong, std::min(frontOffset, way.length()), way.length());
    pose.centre = way.pointAt(pose.frontAlong - frontOffset);
    glm::vec2 d = way.pointAt(pose.frontAlong) - pose.centre;
    if (glm::dot(d, d) < 1e-6f) d = way.pointAt(way.length()) - way.pointAt(0);
    if (glm::dot(d, d) > 1e-6f) pose.heading = glm::normalize(d);
    return pose;
}

}  // namespace kb::game
