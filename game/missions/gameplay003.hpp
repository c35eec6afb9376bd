#pragma once
// The city mission controller: sets up the selected city level when the scene starts (livery, start
// point, level objects, weather and scenery, the intros of the first two levels), owns the
// level-complete sequence that pays the reward and unlocks the next level, and carries the level's
// skip and next buttons; the rest of the buttons and the settings panel are the campaigns' shared
// part (campaign.hpp).
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/meta.hpp"
#include "engine/render/material.hpp"
#include "engine/ui/widgets.hpp"
#include "game/missions/campaign.hpp"

namespace kb::game {

class Player003;

class Gameplay003 : public CampaignController {
public:
    static void describe(Describer<Gameplay003>& d);

    std::vector<ObjectRef> L1CamPos;  // camera marks of the level-0 intro (0 and 2 used)
    std::vector<ObjectRef> tyres;     // the level-1 intro's six wheels, each with a Rotate
    ObjectRef L1camPic;
    ObjectRef BuldingL3;
    ObjectRef BuldingL32;
    ObjectRef L7Obj;
    ObjectRef L7Cam1;
    ObjectRef L7Cam2;
    ObjectRef Bus1;
    ObjectRef Bus2;
    ObjectRef Pic;
    ObjectRef Rain;
    Ref<Player003> player;

    // The start set-up of the selected level.
    void start() override;
    MissionView missionView() const override;

    // Buttons.
    void Skip();
    void Next();

    // The level-complete sequence; its caller runs it on its own object (the stop handler).
    Sequence LevelCompleted003();
    // Sequences the controller runs on itself.
    Sequence Sceeen_one003();  // intro of level number 0
    Sequence L2Sceen();        // intro of level number 1
    Sequence HomeWait() override;
    Sequence Restartwait() override;

protected:
    Ref<Animator> busDoor() const override;

private:
    void applyLevelRow(int level);
    static Sequence introLevel0(Ref<Gameplay003> self);
    static Sequence introLevel1(Ref<Gameplay003> self);
};

}  // namespace kb::game
