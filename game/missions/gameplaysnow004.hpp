#pragma once
// The snow mission controller: sets up the selected snow level when the scene starts (livery, start
// point, level objects, the snowfall and the stronger engine of some levels, the intros of levels 0 and
// 3), owns the level-complete sequence that pays the reward and unlocks the next snow level, and carries
// the level's skip and next buttons; the rest of the buttons and the settings panel are the campaigns'
// shared part (campaign.hpp).
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/meta.hpp"
#include "engine/render/material.hpp"
#include "engine/ui/widgets.hpp"
#include "game/missions/campaign.hpp"

namespace kb::game {

class Player004Snow;

class GameplaySnow004 : public CampaignController {
public:
    static void describe(Describer<GameplaySnow004>& d);

    ObjectRef L1cam2;
    ObjectRef L1Bus;  // the level-0 intro bus; its first four children are wheels with a Rotate
    ObjectRef L4Cam;
    ObjectRef SnowParticale;  // the snowfall, shown by the stop handler at a "snow" trigger on level 0
    Ref<Player004Snow> snow;
    int b = 0;  // the livery read at start

    // The start set-up of the selected level.
    void start() override;
    // A level left while the skip runs leaves its fast-forward behind: the next scene runs in normal time.
    void onDestroy() override;
    MissionView missionView() const override;

    // Buttons.
    void Skip();
    void Next();

    // The level-complete sequence; its caller runs it on its own object (the stop handler).
    Sequence LevelCompleted003();
    // Sequences the controller runs on itself.
    Sequence L1();  // intro of level number 0, with its boarding
    Sequence L4();  // intro of level number 3
    Sequence HomeWait() override;
    Sequence Restartwait() override;

    // The fixed frame step of the skip's fast-forward: every frame is a tenth of a second of game time.
    static constexpr double kSkipStep = 0.1;
    // The engine torque of the hard levels.
    static constexpr float kStrongTorque = 1000;

protected:
    Ref<Animator> busDoor() const override;

private:
    void applyLevelRow(int level);
    static Sequence introLevel0(Ref<GameplaySnow004> self);
    static Sequence introLevel3(Ref<GameplaySnow004> self);
};

}  // namespace kb::game
