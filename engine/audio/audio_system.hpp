#pragma once
// The audio system, apart from the sources and clips it runs so that they need not know the world.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/world.hpp"

namespace kb {

// Keeps the enabled sources and ends non-looping ones when their clip has run out, in unscaled time
// (a paused game still lets a sound finish). Once a frame it posts what plays to its mixer, if it
// has one: the audio device's in a windowed run, a test's own, none headless.
class AudioSystem : public System {
public:
    explicit AudioSystem(World& w);
    ~AudioSystem() override;
    SystemPhase phase() const override { return SystemPhase::Audio; }
    void lateFrame() override;
    const std::vector<AudioSource*>& sources() const { return sources_; }

    // Opens the default output device and plays through it; windowed runs ask for this. On failure
    // it logs one error and the game goes on silent. True when the device is open.
    bool openAudioDevice();
    void closeAudioDevice();
    bool audioDeviceOpen() const { return device_ != 0; }
    // Holds the device's sound (the game is away from the player) or lets it play on.
    void setDevicePaused(bool paused);
    // The volume of each bus, 0 to 1 (1 until set).
    float busVolume(Bus b) const { return busVolume_[static_cast<int>(b)]; }
    void setBusVolume(Bus b, float v) { busVolume_[static_cast<int>(b)] = v < 0 ? 0 : (v > 1 ? 1 : v); }
    // Where lateFrame() posts; not owned. Null: nothing is mixed.
    void setMixer(Mixer* m) { mixer_ = m; }
    Mixer* mixer() const { return mixer_; }

private:
    friend class AudioSource;
    void post();

    World& world_;
    std::vector<AudioSource*> sources_;  // enabled ones, in the order they were enabled
    Mixer* mixer_ = nullptr;
    float busVolume_[2] = {1, 1};
    std::unique_ptr<Mixer> deviceMixer_;  // outlives the device that reads it
    std::uint32_t device_ = 0;
};

}  // namespace kb
