#pragma once
// The way one leg of a level's route runs over the ground, seen from above as (x, z) points: where a
// bus is along it, which way the next stop lies from the bus, and where a lost bus is put back.
#include <cstddef>
#include <glm/glm.hpp>
#include <vector>

namespace kb::game {

// A (x, z) point on the ground from a world position.
inline glm::vec2 ground(const glm::vec3& p) {
    return {p.x, p.z};
}

// Positive when b lies to the right of a (the bus's +X side, seen from above with +Z ahead).
inline float cross(glm::vec2 a, glm::vec2 b) {
    return a.y * b.x - a.x * b.y;
}

// Degrees from `heading` to `to`, positive when `to` lies to the right (+X when heading +Z), in
// (-180, 180].
float signedAngle(glm::vec2 heading, glm::vec2 to);

class RouteWay {
public:
    RouteWay() = default;
    explicit RouteWay(std::vector<glm::vec2> points);

    bool empty() const { return points_.empty(); }
    float length() const { return arcs_.empty() ? 0 : arcs_.back(); }
    // Metres along the way to point i.
    float arcOf(std::size_t i) const { return arcs_.at(i); }
    glm::vec2 pointAt(float along) const;

    // Where p is nearest the way, looking only at and ahead of `from` (a few metres behind it too,
    // for a bus that backs up): a leg that comes back down the same street the other way is further
    // along, and a far-off part of the way must be much nearer to win over the part the bus is on.
    struct Fix {
        float along = 0;  // metres along the way
        float off = 0;    // metres from p to the way there
        glm::vec2 point{0};
    };
    Fix locate(glm::vec2 p, float from) const;

private:
    std::vector<glm::vec2> points_;
    std::vector<float> arcs_;
};

struct GuideSettings {
    float lookAhead = 15;  // metres ahead along the way the mark points to, on the way
    float offRoute = 12;   // metres off the way from which the mark points straight back to it
};

// What the guidance mark shows a driver whose front axle is at `front`, facing `heading`.
struct Guidance {
    float angle = 0;     // degrees from the bus's heading to the way on, + to the right
    float distance = 0;  // metres to the stop: back to the way, then along it
    RouteWay::Fix fix;
};
Guidance guide(const RouteWay& way, glm::vec2 front, glm::vec2 heading, float from, const GuideSettings& s);

// Where a bus put back on the way stands: its centre on the way, its front axle `frontOffset` metres
// further along it, facing along the way.
struct WayPose {
    glm::vec2 centre{0};
    glm::vec2 heading{0, 1};
    float frontAlong = 0;  // where its front axle is along the way
};
WayPose poseOnWay(const RouteWay& way, float frontAlong, float frontOffset);

}  // namespace kb::game
