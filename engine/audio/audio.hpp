#pragma once
// Audio state: clips and the sources that play them (audio_system.hpp runs their clocks). Nothing is
// decoded or heard here; the platform's mixer plays exactly this state, and headless runs keep it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/pcm.hpp"
#include "engine/core/meta.hpp"
#include "engine/core/shown_state.hpp"

namespace kb {

class Mixer;

// A sound: a file under assets/sounds/ or a named synthesised sound, and how long it lasts.
class AudioClip : public Asset, public Inspectable {
public:
    static constexpr const char* kKind = "clip";
    using Asset::Asset;
    const char* kind() const override { return kKind; }

    const std::string& file() const { return file_; }
    void setFile(std::string f) { file_ = std::move(f); }
    const std::string& synth() const { return synth_; }
    void setSynth(std::string s) { synth_ = std::move(s); }
    // Seconds; 0 when unknown, and then a source playing it runs until stopped.
    double duration() const { return duration_; }
    void setDuration(double s) { duration_ = s > 0 ? s : 0; }
    // The samples: a file's as loaded, or the synthesised sound, made on first use and shared. Null
    // when the clip has neither.
    std::shared_ptr<const Pcm> pcm() const;
    void setPcm(std::shared_ptr<const Pcm> p) { pcm_ = std::move(p); }

    nlohmann::json state() const override;

private:
    std::string file_, synth_;
    double duration_ = 0;
    mutable std::shared_ptr<const Pcm> pcm_;
};

// The two sound buses of the mixer: every source plays on one, and the settings set each bus's
// volume (the music slider the music, the sound slider every effect).
enum class Bus { Effects = 0, Music = 1 };

class AudioSource : public Component, public Inspectable {
public:
    static void describe(Describer<AudioSource>& d);

    // Starts the clip from its beginning. A source that is not active and enabled, or has no clip,
    // stays silent.
    void play();
    void stop();
    // Fires a clip over whatever plays, without changing the source's own clip or playing state.
    void playOneShot(AudioClip* clip);
    bool isPlaying() const { return playing_; }

    AudioClip* clip() const { return clip_; }
    // Changing the clip stops the old one.
    void setClip(AudioClip* c);
    float volume() const { return volume_; }
    void setVolume(float v) { volume_ = v < 0 ? 0 : (v > 1 ? 1 : v); }
    bool loop() const { return loop_; }
    void setLoop(bool on) { loop_ = on; }
    bool mute() const { return mute_; }
    void setMute(bool on) { mute_ = on; }
    // Playback speed, 0.1 to 3: 2 plays an octave up in half the time (an engine sound can follow its
    // vehicle's speed this way).
    float pitch() const { return pitch_; }
    void setPitch(float p) { pitch_ = p < 0.1f ? 0.1f : (p > 3 ? 3 : p); }
    bool playOnEnable() const { return playOnEnable_; }
    void setPlayOnEnable(bool on) { playOnEnable_ = on; }
    // Scene field "music": true puts the source on the music bus; every other source is an effect.
    Bus bus() const { return music_ ? Bus::Music : Bus::Effects; }
    void setBus(Bus b) { music_ = b == Bus::Music; }
    // What the mixer applies: own volume, mute, its bus's volume and the world's master volume.
    float effectiveVolume() const;

    int oneShots() const { return oneShots_; }
    AudioClip* lastOneShot() const { return lastOneShot_; }
    // Unscaled seconds of whole frames since play().
    double playedSeconds() const { return static_cast<double>(playedMicros_) / 1e6; }

    void onEnable() override;
    void onDisable() override;
    nlohmann::json state() const override;

private:
    friend class AudioSystem;

    AudioClip* clip_ = nullptr;
    float volume_ = 1;
    bool loop_ = false;
    bool playOnEnable_ = false;
    bool mute_ = false;
    float pitch_ = 1;
    bool music_ = false;

    bool playing_ = false;
    std::uint64_t serial_ = 0;       // which play() this is, so the mixer knows a restart
    std::vector<AudioClip*> shots_;  // one-shots fired since the last frame's post
    std::uint64_t startFrame_ = 0;   // the frame of play(); it does not count towards the clip's length
    std::int64_t playedMicros_ = 0;
    int oneShots_ = 0;
    AudioClip* lastOneShot_ = nullptr;
};

// Registers AudioSource under its scene name; safe to call more than once.
void registerAudioTypes();

}  // namespace kb
