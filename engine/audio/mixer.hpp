#pragma once
// Sums what the audio sources play into the output buffer. The main thread posts a snapshot of the
// playing sources once a frame; the audio device's thread only ever reads the latest snapshot, never
// the world's objects.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/pcm.hpp"

namespace kb {

class Mixer {
public:
    static constexpr std::size_t kMaxVoices = 64;  // sources that play at once; more are left out
    static constexpr std::size_t kMaxShots = 32;   // one-shots that ring at once; the oldest give way

    // A source that plays. The same serial from one snapshot to the next keeps its place in the
    // clip; a new serial (the source played again) starts from the beginning.
    struct Voice {
        std::uint64_t serial = 0;
        std::shared_ptr<const Pcm> pcm;
        float gain = 1;   // volume, mute and master volume together
        float pitch = 1;  // playback speed: 2 is an octave up and lasts half as long
        bool loop = false;
    };
    // A clip fired once over whatever plays; it rings to its end whatever the snapshots say.
    struct Shot {
        std::shared_ptr<const Pcm> pcm;
        float gain = 1;
        float pitch = 1;
    };

    explicit Mixer(int rate = kSampleRate, int channels = 2);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int rate() const { return rate_; }
    int channels() const { return channels_; }

    // Main thread: the sources that play now, and the one-shots fired since the last post.
    void post(std::vector<Voice> voices, std::vector<Shot> shots);
    // Audio thread: fills `frames` frames of interleaved float samples, each within -1 to 1.
    void mix(float* out, std::size_t frames);

    // Audio-thread view, for tests: voices and one-shots that still have sound to give.
    std::size_t sounding() const;

private:
    struct Snapshot {
        std::vector<Voice> voices;
        std::vector<Shot> shots;
    };
    struct Cursor {
        std::uint64_t serial = 0;
        double pos = 0;  // in frames of the clip
        bool done = false;
    };
    struct Ringing {
        std::shared_ptr<const Pcm> pcm;
        float gain = 1;
        float pitch = 1;
        double pos = 0;
    };
    void takeSnapshot();
    // Adds the clip at `pos` into out; false once a clip that does not loop has run out.
    bool render(const Pcm& pcm, float gain, float pitch, bool loop, double& pos, float* out,
                std::size_t frames) const;

    int rate_, channels_;

    std::mutex mutex_;  // guards pending_ and fresh_
    Snapshot pending_;
    bool fresh_ = false;

    // Audio thread only.
    Snapshot active_;
    std::array<Cursor, kMaxVoices> cursors_{}, spare_{};
    std::size_t cursorCount_ = 0;
    std::array<Ringing, kMaxShots> ringing_{};
    std::size_t ringingCount_ = 0;
};

}  // namespace kb
