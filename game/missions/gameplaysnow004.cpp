#include "game/missions/gameplaysnow004.hpp"

#include "game/missions/player004snow.hpp"

namespace kb::game {

void GameplaySnow004::describe(Describer<GameplaySnow004>& d) {
    d.field("BusTextures", &GameplaySnow004::BusTextures);
    d.field("material1", &GameplaySnow004::material1);
    d.field("material2", &GameplaySnow004::material2);
    d.field("LEVELS", &GameplaySnow004::LEVELS);
    d.field("posstions", &GameplaySnow004::posstions);
    d.field("CameraAngles", &GameplaySnow004::CameraAngles);
    d.field("Level_failed", &GameplaySnow004::Level_failed);
    d.field("Level_passed", &GameplaySnow004::Level_passed);
    d.field("rcc_cam", &GameplaySnow004::rcc_cam);
    d.field("Controls", &GameplaySnow004::Controls);
    d.field("Skipbtn", &GameplaySnow004::Skipbtn);
    d.field("EngineStart", &GameplaySnow004::EngineStart);
    d.field("L1cam", &GameplaySnow004::L1cam);
    d.field("L1cam2", &GameplaySnow004::L1cam2);
    d.field("L1Bus", &GameplaySnow004::L1Bus);
    d.field("L4Cam", &GameplaySnow004::L4Cam);
    d.field("Blackpanel", &GameplaySnow004::Blackpanel);
    d.field("Player", &GameplaySnow004::Player);
    d.field("Loading", &GameplaySnow004::Loading);
    d.field("SnowParticale", &GameplaySnow004::SnowParticale);
    d.field("completeTextcash", &GameplaySnow004::completeTextcash);
    d.field("LevelNo", &GameplaySnow004::LevelNo);
    d.field("snow", &GameplaySnow004::snow);
    d.field("SensitivitySlider", &GameplaySnow004::SensitivitySlider);
    d.field("MusicSlider", &GameplaySnow004::MusicSlider);
    d.field("SoundSlider", &GameplaySnow004::SoundSlider);
    d.field("Sound", &GameplaySnow004::Sound);
    d.field("b", &GameplaySnow004::b);
    d.field("clickCounter", &GameplaySnow004::clickCounter);
    d.field("Counter", &GameplaySnow004::Counter);
    d.operation("Skip", &GameplaySnow004::Skip);
    d.operation("Pause", &GameplaySnow004::Pause);
    d.operation("Resume", &GameplaySnow004::Resume);
    d.operation("Restart", &GameplaySnow004::Restart);
    d.operation("Next", &GameplaySnow004::Next);
    d.operation("Home", &GameplaySnow004::Home);
}

void GameplaySnow004::start() {}
void GameplaySnow004::Skip() {}
void GameplaySnow004::Pause() {}
void GameplaySnow004::Resume() {}
void GameplaySnow004::Restart() {}
void GameplaySnow004::Next() {}
void GameplaySnow004::Home() {}

Sequence GameplaySnow004::LevelCompleted003() {
    co_return;
}
Sequence GameplaySnow004::L1() {
    co_return;
}
Sequence GameplaySnow004::L4() {
    co_return;
}
Sequence GameplaySnow004::HomeWait() {
    co_return;
}
Sequence GameplaySnow004::Restartwait() {
    co_return;
}

}  // namespace kb::game
