// The SDL output device behind AudioSystem: its callback runs on SDL's audio thread and reads only
// the mixer's snapshot.
#include <SDL.h>

#include "engine/audio/audio_system.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/audio/named_sounds.hpp"
#include "engine/platform/log.hpp"

namespace kb {

namespace {
void fill(void* userdata, Uint8* stream, int len) {
    auto* mixer = static_cast<Mixer*>(userdata);
    const std::size_t frames =
        static_cast<std::size_t>(len) / sizeof(float) / static_cast<std::size_t>(mixer->channels());
    mixer->mix(reinterpret_cast<float*>(stream), frames);
}
}  // namespace

bool AudioSystem::openAudioDevice() {
    if (device_) return true;
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::error(std::string("no sound: SDL audio did not start: ") + SDL_GetError());
        return false;
    }
    auto mixer = std::make_unique<Mixer>(kSampleRate, 2);
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;  // about 23 ms a buffer
    want.callback = fill;
    want.userdata = mixer.get();
    // No changes allowed: SDL converts to whatever the hardware wants.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (id == 0) {
        Log::error(std::string("no sound: the audio device did not open: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // Make every sound the game's clips name now, not when a clip first plays mid-game.
    std::vector<std::string> names;
    for (Asset* a : world_.assets(AudioClip::kKind))
        if (auto* c = dynamic_cast<AudioClip*>(a); c && !c->synth().empty()) names.push_back(c->synth());
    prepareSynths(names);
    deviceMixer_ = std::move(mixer);
    mixer_ = deviceMixer_.get();
    device_ = id;
    SDL_PauseAudioDevice(id, 0);
    return true;
}

void AudioSystem::setDevicePaused(bool paused) {
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void AudioSystem::closeAudioDevice() {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);  // returns once the callback has stopped for good
    device_ = 0;
    if (mixer_ == deviceMixer_.get()) mixer_ = nullptr;
    deviceMixer_.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace kb
