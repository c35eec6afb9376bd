#pragma once
// The part both campaigns have, declared, described and defined once. The mission controllers share
// their scene fields, the level's pause, resume, restart and home buttons, and the settings panel with
// the driving screen's extras; the stop handlers share their fields, stop sequences and triggers. Each
// class keeps its own name (the scenes bind by it) and adds its campaign's own fields and sequences.
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/meta.hpp"
#include "engine/render/material.hpp"
#include "engine/ui/widgets.hpp"
#include "game/missions/mission.hpp"

namespace kb::game {

class CampaignController : public MissionController {
public:
    Material* material1 = nullptr;
    Material* material2 = nullptr;
    std::vector<Texture*> BusTextures;  // the liveries, by the stored "counter"
    std::vector<ObjectRef> LEVELS;      // one root per level number
    std::vector<ObjectRef> posstions;   // one start point per level number
    std::vector<ObjectRef> CameraAngles;
    ObjectRef Level_failed;
    ObjectRef Level_passed;
    ObjectRef rcc_cam;
    ObjectRef Controls;
    ObjectRef Skipbtn;
    ObjectRef EngineStart;
    ObjectRef L1cam;
    ObjectRef Blackpanel;
    ObjectRef Player;
    ObjectRef Loading;
    Ref<Label> completeTextcash;
    Ref<Label> LevelNo;
    // kb::Slider: inside the class, Slider is the joystick button's operation.
    Ref<kb::Slider> SensitivitySlider;
    Ref<kb::Slider> MusicSlider;
    Ref<kb::Slider> SoundSlider;
    Ref<AudioSource> Sound;
    int clickCounter = 0;
    int Counter = 0;

    // Buttons.
    void Pause();
    void Resume();
    void Restart();
    void Home();

    // The settings panel and the driving screen's extras (campaign.cpp; the work is in_level_settings).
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

protected:
    // The door of the bus, on the campaign's stop handler (none here: a handle to a controller that
    // is gone calls a bare one).
    virtual Ref<Animator> busDoor() const { return {}; }

    // Describes the shared fields and operations under their scene names, for controller D.
    template <class D>
    static void describeShared(Describer<D>& d);
};

template <class D>
void CampaignController::describeShared(Describer<D>& d) {
    using C = CampaignController;
    d.template field<Material*>("material1", &C::material1);
    d.template field<Material*>("material2", &C::material2);
    d.template field<std::vector<Texture*>>("BusTextures", &C::BusTextures);
    for (auto [name, member] : {std::pair{"LEVELS", &C::LEVELS}, std::pair{"posstions", &C::posstions},
                                std::pair{"CameraAngles", &C::CameraAngles}})
        d.template field<std::vector<ObjectRef>>(name, member);
    for (auto [name, member] :
         {std::pair{"Level_failed", &C::Level_failed}, std::pair{"Level_passed", &C::Level_passed},
          std::pair{"rcc_cam", &C::rcc_cam}, std::pair{"Controls", &C::Controls},
          std::pair{"Skipbtn", &C::Skipbtn}, std::pair{"EngineStart", &C::EngineStart},
          std::pair{"L1cam", &C::L1cam}, std::pair{"Blackpanel", &C::Blackpanel},
          std::pair{"Player", &C::Player}, std::pair{"Loading", &C::Loading}})
        d.template field<ObjectRef>(name, member);
    d.template field<Ref<Label>>("completeTextcash", &C::completeTextcash);
    d.template field<Ref<Label>>("LevelNo", &C::LevelNo);
    for (auto [name, member] :
         {std::pair{"SensitivitySlider", &C::SensitivitySlider}, std::pair{"MusicSlider", &C::MusicSlider},
          std::pair{"SoundSlider", &C::SoundSlider}})
        d.template field<Ref<kb::Slider>>(name, member);
    d.template field<Ref<AudioSource>>("Sound", &C::Sound);
    d.template field<int>("clickCounter", &C::clickCounter);
    d.template field<int>("Counter", &C::Counter);
    for (auto [name, op] : {
             std::pair{"Pause", &C::Pause},
             std::pair{"Resume", &C::Resume},
             std::pair{"Restart", &C::Restart},
             std::pair{"Home", &C::Home},
             std::pair{"Buttens", &C::Buttens},
             std::pair{"Tilt", &C::Tilt},
             std::pair{"Steering", &C::Steering},
             std::pair{"Slider", &C::Slider},
             std::pair{"ButtonClick", &C::ButtonClick},
             std::pair{"cameraAngels", &C::cameraAngels},
             std::pair{"streeingSensity", &C::streeingSensity},
             std::pair{"LowQulity", &C::LowQulity},
             std::pair{"MediumQulity", &C::MediumQulity},
             std::pair{"HighQulity", &C::HighQulity},
             std::pair{"MusicControl", &C::MusicControl},
             std::pair{"SoundControl", &C::SoundControl},
             std::pair{"MusicOff", &C::MusicOff},
             std::pair{"MusicON", &C::MusicON},
             std::pair{"DoorOpen", &C::DoorOpen},
             std::pair{"DoorClose", &C::DoorClose},
         })
        d.operation(name, static_cast<void (D::*)()>(op));
}

// The part both campaigns' stop handlers have: the scene fields, the drop-off and the later pick-up
// sequences by their names, which stop a trigger starts, and the view the driving aids read.
class CampaignStops : public StopHandler {
public:
    explicit CampaignStops(const char* type = "") : type_(type) {}

    std::vector<ObjectRef> PikingPos;  // pick-up marks, entry k-1 for stop k
    std::vector<ObjectRef> Drop_pos;   // drop-off marks, entry k-1 for stop k
    std::vector<ObjectRef> Parking;    // entry 2k-2 is stop k's pick-up marker, 2k-1 its drop-off marker
    // The walkers of stops 1 to 10.
    std::vector<ObjectRef> L1Char, L2Char, L3Char, L4Char, L5Char, L6Char, L7Char, L8Char, L9Char, L10Char;
    std::vector<ObjectRef> DropChar;  // drop-off figures; one may serve several stops
    std::vector<ObjectRef> Arrows;    // route arrows, entries 2k-2 and 2k-1 for stop k
    ObjectRef Rcccam;
    ObjectRef PlayerCam;  // the stop camera; its animator has the flag "back"
    ObjectRef controls;
    Ref<Animator> Door;
    Ref<AudioSource> DoorSound;

    // Driving into "Pik1" ... "Pik10" or "Drop1" ... "Drop10" starts that stop's sequence; independent
    // comparisons, pick-ups first, as the stops were laid out.
    void onTriggerBegin(Object& other) override;
    StopView stopView() const override;

    // The pick-up sequences of stops 6 to 10 (each campaign names its first five).
    Sequence Pik6003() { return pickUp(6); }
    Sequence Pik7003() { return pickUp(7); }
    Sequence Pik8003() { return pickUp(8); }
    Sequence Pik9003() { return pickUp(9); }
    Sequence Pik10003() { return pickUp(10); }
    // The drop-off sequences of stops 1 to 10.
    Sequence Drop1003() { return dropOff(1); }
    Sequence Drop2003() { return dropOff(2); }
    Sequence Drop3003() { return dropOff(3); }
    Sequence Drop4003() { return dropOff(4); }
    Sequence Drop5003() { return dropOff(5); }
    Sequence Drop6003() { return dropOff(6); }
    Sequence Drop7003() { return dropOff(7); }
    Sequence Drop8003() { return dropOff(8); }
    Sequence Drop9003() { return dropOff(9); }
    Sequence Drop10003() { return dropOff(10); }

    // The walkers of stop k (1 to 10).
    const std::vector<ObjectRef>& walkers(int stop) const;

protected:
    // Stop k's sequences on this campaign (none here: a handle to a handler that is gone calls a bare one).
    virtual Sequence pickUp(int /*stop*/) { return {}; }
    virtual Sequence dropOff(int /*stop*/) { return {}; }
    // The sequence the "Pik<k>" trigger starts: the stop's pick-up unless a campaign's first differs.
    virtual Sequence pickUpAt(int stop) { return pickUp(stop); }

    // Describes the shared fields under their scene names, for stop handler D.
    template <class D>
    static void describeShared(Describer<D>& d);

private:
    const char* type_;
};

template <class D>
void CampaignStops::describeShared(Describer<D>& d) {
    using C = CampaignStops;
    for (auto [name, member] : {
             std::pair{"PikingPos", &C::PikingPos},
             std::pair{"Drop_pos", &C::Drop_pos},
             std::pair{"Parking", &C::Parking},
             std::pair{"L1Char", &C::L1Char},
             std::pair{"L2Char", &C::L2Char},
             std::pair{"L3Char", &C::L3Char},
             std::pair{"L4Char", &C::L4Char},
             std::pair{"L5Char", &C::L5Char},
             std::pair{"L6Char", &C::L6Char},
             std::pair{"L7Char", &C::L7Char},
             std::pair{"L8Char", &C::L8Char},
             std::pair{"L9Char", &C::L9Char},
             std::pair{"L10Char", &C::L10Char},
             std::pair{"DropChar", &C::DropChar},
             std::pair{"Arrows", &C::Arrows},
         })
        d.template field<std::vector<ObjectRef>>(name, member);
    for (auto [name, member] : {std::pair{"Rcccam", &C::Rcccam}, std::pair{"PlayerCam", &C::PlayerCam},
                                std::pair{"controls", &C::controls}})
        d.template field<ObjectRef>(name, member);
    d.template field<Ref<Animator>>("Door", &C::Door);
    d.template field<Ref<AudioSource>>("DoorSound", &C::DoorSound);
}

}  // namespace kb::game
