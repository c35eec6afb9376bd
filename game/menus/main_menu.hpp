#pragma once
// The main menu: the showroom bus with its livery arrows (each livery brings its own tune), the cash
// balance, the driver's name and picture, the settings panel (music and effects volume, steering
// sensitivity, control scheme, graphics quality), the links, exit, and the play button that leads to
// the level selection.
#include <string>
#include <vector>

#include "engine/core/meta.hpp"

namespace kb {
class AudioClip;
class AudioSource;
class Label;
class Material;
class Slider;
class Texture;
}  // namespace kb

namespace kb::game {

class CampaignController;
class Profile_System;

class Main_Menu : public Behaviour {
public:
    static void describe(Describer<Main_Menu>& d);

    std::vector<ObjectRef> profileImage;  // element i is driver i's picture
    Ref<Slider> MusicSlider;
    Ref<Slider> SoundSlider;
    Ref<Slider> SensitivitySlider;
    Ref<AudioSource> Music;  // the menu music; its clip follows the livery
    Ref<AudioSource> Sound;  // the menu's effects
    Ref<Label> Cash;
    Ref<Label> PlayerName;
    std::vector<ObjectRef> Buttons;
    ObjectRef Loading;
    ObjectRef Settingpanel;
    ObjectRef Menu;
    ObjectRef LeftBtn;   // steps the livery forward
    ObjectRef Rightbtn;  // steps it back
    Material* material1 = nullptr;
    Material* material2 = nullptr;
    std::vector<Texture*> BusTextures;               // liveries 0 to 6
    std::vector<AudioClip*> Musics;                  // the tune of each livery
    Ref<::kb::game::Profile_System> Profile_System;  // the profile screen of the same scene
    // Mission controllers, city and snow, whose buses take the sensitivity as well; unset in the menu
    // scene, where no mission runs.
    Ref<CampaignController> Gp;      // the city controller
    Ref<CampaignController> GpSnow;  // the snow controller
    Ref<Main_Menu> manager;
    int clickCounter = 0;  // the arrows' livery, 0 to 6

    void start() override;
    void update() override;

    // Buttons and sliders.
    void PLAY();
    void SettingBtn();
    void Game_Exit();
    void Game_Exitbtn() {}
    void saveBtn() {}
    void No() {}
    void Rateus(std::string link);
    void Privacy(std::string link);
    void MoreGames(std::string link);
    void BusGamesAd(std::string link);
    void left();
    void right();
    void Buttens();
    void Tilt();
    void Steering();
    void MusicControl();
    void SoundControl();
    void streeingSensity();
    void LowQulity();
    void MediumQulity();
    void HighQulity();

    Sequence Playwait();
    Sequence Settingwait();

private:
    void applyLivery();
    void paintLivery();
    // Deactivates the music's object and activates it again: the new clip starts from its beginning.
    void restartMusic();
    // Says so when the bus of a set `Gp` or `GpSnow` has no vehicle controller to steer with.
    void checkMissionBuses() const;

    int a = 0;  // the livery read when the screen starts
    int b = 0;
};

}  // namespace kb::game
