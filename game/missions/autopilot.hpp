#pragma once
// The autopilot: drives the bus as a player at the keyboard would. It follows the route arrows that the
// stop handler shows for the leg being driven (the start to the pick-up, then on to the drop-off) into
// that leg's bay, holding and letting go of the arrow keys through the engine's Input. While a stop has
// the bus (the driving controls are hidden), before the engine runs and while disabled it keeps its
// hands off the keys.
#include <cstddef>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/meta.hpp"

namespace kb {
class VehicleController;
}

namespace kb::game {

class StopHandler;

class Autopilot : public Behaviour {
public:
    static void describe(Describer<Autopilot>& d);

    void start() override;
    // After the frame, as a player who has seen it: the keys are read by the next frame.
    void lateUpdate() override;
    void onDisable() override;

    // The route-arrow entry of the leg being driven (an index of the stop handler's Arrows), or -1.
    int leg() const { return leg_; }
    // How far along the way the front axle is: the index of its segment.
    std::size_t along() const { return along_; }
    glm::vec2 rearAxle() const { return axle(rear_); }
    glm::vec2 frontAxle() const { return axle(front_); }

    // Lets go of every key the autopilot holds.
    static void letGo();

    // The way a leg's route arrows paint: from `from` through the arrows (the children of `route`, in
    // order) to a little past the middle of the bay marker at its end, where the front axle stands
    // when the bus is in the bay. Points are on the ground: (x, z).
    static std::vector<glm::vec2> routeWay(glm::vec2 from, const Object& route, const Object& marker);

private:
    bool findParts();
    int shownLeg() const;
    void follow(std::vector<glm::vec2> way);
    void drive();

    glm::vec2 nearestOn(glm::vec2 p, std::size_t i) const;
    glm::vec2 directionAhead(glm::vec2 p, float distance) const;
    glm::vec2 axle(const std::vector<ObjectRef>& wheels) const;
    float steerAngle() const;
    float remaining(glm::vec2 from) const;
    bool turnAhead(float metres) const;

    Ref<VehicleController> vehicle_;
    Ref<StopHandler> stops_;  // the city's or the snow's
    std::vector<ObjectRef> front_, rear_;
    std::vector<glm::vec2> way_;
    std::size_t along_ = 0;
    int leg_ = -1;
    bool holding_ = false;
};

}  // namespace kb::game
