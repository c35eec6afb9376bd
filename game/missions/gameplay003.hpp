#pragma once
// The city mission controller: sets up the selected city level when the scene starts (livery, start
// point, level objects, weather and scenery, the intros of the first two levels), owns the
// level-complete sequence that pays the reward and unlocks the next level, and carries the level's
// skip, pause, resume, restart, next and home buttons, and the settings panel's operations.
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/meta.hpp"
#include "engine/render/material.hpp"
#include "engine/ui/widgets.hpp"
#include "game/missions/mission.hpp"

namespace kb::game {

class Player003;

class Gameplay003 : public MissionController {
public:
    static void describe(Describer<Gameplay003>& d);

    Material* material1 = nullptr;
    Material* material2 = nullptr;
    std::vector<Texture*> BusTextures;  // the liveries, by the stored "counter"
    std::vector<ObjectRef> LEVELS;      // one root per city level number
    std::vector<ObjectRef> posstions;   // one start point per level number
    std::vector<ObjectRef> L1CamPos;    // camera marks of the level-0 intro (0 and 2 used)
    std::vector<ObjectRef> tyres;       // the level-1 intro's six wheels, each with a Rotate
    std::vector<ObjectRef> CameraAngles;
    ObjectRef Level_failed;
    ObjectRef Level_passed;
    ObjectRef rcc_cam;
    ObjectRef Controls;
    ObjectRef Skipbtn;
    ObjectRef EngineStart;
    ObjectRef L1cam;
    ObjectRef L1camPic;
    ObjectRef Blackpanel;
    ObjectRef Player;
    ObjectRef BuldingL3;
    ObjectRef BuldingL32;
    ObjectRef L7Obj;
    ObjectRef L7Cam1;
    ObjectRef L7Cam2;
    ObjectRef Bus1;
    ObjectRef Bus2;
    ObjectRef Pic;
    ObjectRef Loading;
    ObjectRef Rain;
    Ref<Label> completeTextcash;
    Ref<Label> LevelNo;
    Ref<Player003> player;
    // kb::Slider: inside the class, Slider is the joystick button's operation.
    Ref<kb::Slider> SensitivitySlider;
    Ref<kb::Slider> MusicSlider;
    Ref<kb::Slider> SoundSlider;
    Ref<AudioSource> Sound;
    int clickCounter = 0;
    int Counter = 0;

    // The start set-up of the selected level.
    void start() override;
    MissionView missionView() const override;

    // Buttons.
    void Skip();
    void Pause();
    void Resume();
    void Restart();
    void Next();
    void Home();

    // The settings panel and the driving screen's extras (gameplay003_settings.cpp).
    void Buttens();
    void Tilt();
    void Steering();
    void Slider();
    void ButtonClick();
    void cameraAngels();
    void streeingSensity();
    void LowQulity();
    void MediumQulity();
    void HighQulity();
    void MusicControl();
    void SoundControl();
    void MusicOff();
    void MusicON();
    void DoorOpen();
    void DoorClose();

    // The level-complete sequence; its caller runs it on its own object (the stop handler).
    Sequence LevelCompleted003();
    // Sequences the controller runs on itself.
    Sequence Sceeen_one003();  // intro of level number 0
    Sequence L2Sceen();        // intro of level number 1
    Sequence HomeWait() override;
    Sequence Restartwait() override;

private:
    void applyLevelRow(int level);
    static Sequence introLevel0(Ref<Gameplay003> self);
    static Sequence introLevel1(Ref<Gameplay003> self);
};

}  // namespace kb::game
