#pragma once
// Route guidance of the levels of both campaigns. It shows only the arrows of the leg being driven (to the
// pick-up, then to the drop-off), and of those only the next stretch ahead of the bus, so a leg that comes
// back down a street never shows arrows pointing both ways. A mark on the HUD points along the way to the
// next stop, or straight back to the way for a bus that has left it, with the distance to go. The
// recover button (and R) puts a stuck or tipped bus back on the way, in its lane, stopped.
#include "engine/core/meta.hpp"
#include "engine/core/shown_state.hpp"
#include "engine/ui/widgets.hpp"
#include "game/missions/mission.hpp"
#include "game/missions/route.hpp"

namespace kb::game {

class RouteGuide : public Behaviour, public Inspectable {
public:
    static void describe(Describer<RouteGuide>& d);

    Ref<MissionController> Manager;  // its stop handler holds the legs' arrows and stop markers
    ObjectRef mark;                  // the HUD mark: shown while the player has the bus
    ObjectRef pointer;               // turned about Z to point the way
    Ref<Label> distanceText;         // "120 m"
    ObjectRef recoverButton;         // shown with the mark
    float showAhead = 80;            // metres of arrows shown ahead of the bus
    float lookAhead = 15;            // metres ahead along the way the mark points to
    float offRoute = 12;             // metres off the way from which the mark points straight back to it
    float frontOffset = 4.2f;        // the bus's front axle ahead of its centre: the arrows mark its way
    float hintSeconds = 6;           // the "follow the arrows" banner goes this long after the engine starts

    void start() override;  // reports a guide that is not wired to the level
    void lateUpdate() override;
    nlohmann::json state() const override;  // {"leg", "angle", "distance", "along", "off", "shown"}

    // Puts the bus back on the way, if the player has it.
    void Recover();

    // Whether the player drives now: not during an intro, a stop's sequence, a pause or after the end.
    bool playerHasBus() const;
    int leg() const { return leg_; }
    const RouteWay& way() const { return way_; }  // of the leg being driven
    const Guidance& guidance() const { return guidance_; }

private:
    int currentLeg() const;
    void startLeg(int leg);
    void showArrowsAhead();
    void hideHintOnceDriving();
    void agreeWithTheArrows();
    glm::vec2 busFront() const;

    int leg_ = -1;  // the Arrows entry being driven
    RouteWay way_;
    float firstArrowAlong_ = 0;  // way points: the lead-in, then one per arrow, then the stop
    float progress_ = 0;
    glm::vec2 heading_{0, 1};
    Guidance guidance_;
    bool shown_ = false;
    bool hintCounting_ = false;  // the engine runs: the banner's seconds count down
    bool hintDone_ = false;
    double hintLeft_ = 0;
};

}  // namespace kb::game
