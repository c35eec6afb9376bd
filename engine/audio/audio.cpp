/*
 * Keeps each source's play state on the world's frame clock and hands what is audible to the
 * mixer. Enabling a source puts it in the system's list and disabling takes it out; play(), stop()
 * and playOneShot() only change fields on the source. lateFrame() then moves every playing source
 * on by the frame's length, ends those that have run out, and post() turns the list into voices
 * and one-shots. The mixer never reports back, so isPlaying() follows this clock alone and works
 * without a mixer.
 */
#include "engine/audio/audio.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/audio/audio_system.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/audio/named_sounds.hpp"
#include "engine/core/field_json.hpp"
#include "engine/platform/log.hpp"

namespace kb {

namespace {
nlohmann::json assetName(const Asset* a) {
    return a ? nlohmann::json(a->name()) : nlohmann::json(nullptr);
}

// The first value is 1, so a source's initial serial of 0 never stands for a real play().
std::uint64_t nextSerial() {
    static std::atomic<std::uint64_t> serial{0};
    return ++serial;
}
}  // namespace

std::shared_ptr<const Pcm> AudioClip::pcm() const {
    // Samples given by setPcm() win over the synth name. An unknown name leaves pcm_ null, so the
    // next call looks it up again.
    if (!pcm_ && !synth_.empty()) pcm_ = sharedSynth(synth_);
    return pcm_;
}

nlohmann::json AudioClip::state() const {
    nlohmann::json j = assetState(*this);
    j["file"] = file_;
    j["synth"] = synth_;
    j["duration"] = duration_;
    return j;
}

void AudioSource::describe(Describer<AudioSource>& d) {
    d.field("clip", &AudioSource::clip_);
    d.field("volume", &AudioSource::volume_);
    d.field("loop", &AudioSource::loop_);
    d.field("playOnEnable", &AudioSource::playOnEnable_);
    d.field("mute", &AudioSource::mute_);
    d.field("pitch", &AudioSource::pitch_);
    d.field("music", &AudioSource::music_);
}

void AudioSource::play() {
    if (!object()) return;  // the stand-in behind a dead handle: the handle has warned already
    if (!isActiveAndEnabled()) {
        Log::warn("play() on the disabled audio source at \"" + object()->path() + "\" ignored");
        return;
    }
    playedMicros_ = 0;
    playing_ = clip_ != nullptr;
    // A fresh serial makes the mixer start from the beginning even when the same clip was already
    // playing.
    serial_ = nextSerial();
    if (World* w = world()) startFrame_ = w->clock().frame();
}

void AudioSource::stop() {
    playing_ = false;
    playedMicros_ = 0;
}

void AudioSource::playOneShot(AudioClip* clip) {
    if (!object()) return;
    if (!clip) {
        Log::warn("playOneShot() without a clip ignored");
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::warn("playOneShot() on the disabled audio source at \"" + object()->path() + "\" ignored");
        return;
    }
    ++oneShots_;
    lastOneShot_ = clip;
    shots_.push_back(clip);
}

void AudioSource::setClip(AudioClip* c) {
    // Setting the same clip again must not interrupt it.
    if (c == clip_) return;
    clip_ = c;
    stop();
}

float AudioSource::effectiveVolume() const {
    if (mute_) return 0;
    // Clamped here as well as in setVolume(), because describe() binds the field itself.
    const float v = volume_ < 0 ? 0 : (volume_ > 1 ? 1 : volume_);
    World* w = world();
    if (!w) return v;
    const AudioSystem* audio = w->findSystem<AudioSystem>();
    // Volume 0.5 on a bus at 0.5 with master 1 gives 0.25. Without an audio system the bus counts
    // as 1.
    return v * (audio ? audio->busVolume(bus()) : 1.0f) * w->masterVolume();
}

void AudioSource::onEnable() {
    if (World* w = world()) w->system<AudioSystem>().sources_.push_back(this);
    if (playOnEnable_) play();
}

void AudioSource::onDisable() {
    // Always called before a source goes away, so the system never holds a dead one.
    if (World* w = world()) std::erase(w->system<AudioSystem>().sources_, this);
    stop();
    // One-shots not yet posted are dropped; those the mixer already has ring on.
    shots_.clear();
}

nlohmann::json AudioSource::state() const {
    return {{"clip", assetName(clip_)}, {"volume", volume_},
            {"playing", playing_},      {"loop", loop_},
            {"oneShots", oneShots_},    {"lastOneShot", assetName(lastOneShot_)}};
}

AudioSystem::AudioSystem(World& w) : world_(w) {}

AudioSystem::~AudioSystem() {
    closeAudioDevice();
}

void AudioSystem::lateFrame() {
    const std::uint64_t frame = world_.clock().frame();
    const std::int64_t step = GameClock::toMicros(world_.clock().frameSeconds());
    for (AudioSource* s : sources_) {
        if (!s->playing_ || frame <= s->startFrame_) continue;
        // Pitch is playback speed: a clip played faster runs out sooner.
        s->playedMicros_ += s->pitch_ == 1 ? step : std::llround(static_cast<double>(step) * s->pitch_);
        const std::int64_t length = s->clip_ ? GameClock::toMicros(s->clip_->duration()) : 0;
        // Without a known length there is nothing to wrap or end, so the source stays playing.
        if (length <= 0) continue;
        if (s->loop_) {
            // The remainder keeps the overshoot: 1,010,000 played of a 1,000,000 clip goes on from
            // 10,000.
            s->playedMicros_ %= length;
        } else if (s->playedMicros_ >= length) {
            s->playing_ = false;
        }
    }
    post();
}

void AudioSystem::post() {
    if (!mixer_) {
        // Emptied even with no mixer, or the one-shots would pile up and all sound at once when
        // one is set.
        for (AudioSource* s : sources_) s->shots_.clear();
        return;
    }
    std::vector<Mixer::Voice> voices;
    std::vector<Mixer::Shot> shots;
    for (AudioSource* s : sources_) {
        // A gain of 0 still posts the voice, so the mixer can keep its place in the clip.
        const float gain = s->effectiveVolume();
        if (s->playing_ && s->clip_)
            if (auto pcm = s->clip_->pcm())
                voices.push_back({s->serial_, std::move(pcm), gain, s->pitch_, s->loop_});
        for (AudioClip* c : s->shots_)
            if (auto pcm = c->pcm()) shots.push_back({std::move(pcm), gain, s->pitch_});
        s->shots_.clear();
    }
    mixer_->post(std::move(voices), std::move(shots));
}

void registerAudioTypes() {
    // Registering again would free the type info that live sources point at.
    if (!TypeRegistry::get().find("AudioSource")) registerType<AudioSource>("AudioSource");
}

}  // namespace kb
