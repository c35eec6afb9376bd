#include "engine/audio/mixer.hpp"

#include <gtest/gtest.h>

#include "engine/audio/audio_system.hpp"
#include "tests/support/engine_guards.hpp"

namespace kb {
namespace {

// A world whose audio system posts to a mono mixer that the test reads like the device would.
class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerAudioTypes();
        w.clock().setFixedFrameStep(1.0 / 60);
        w.system<AudioSystem>().setMixer(&mixer);
        a = source("A");
        b = source("B");
    }
    AudioSource* source(const std::string& name) { return w.addComponent<AudioSource>(w.createObject(name)); }
    // A clip whose frame i holds f(i).
    template <class F>
    AudioClip& clip(const std::string& name, std::size_t frames, F f) {
        auto pcm = std::make_shared<Pcm>();
        for (std::size_t i = 0; i < frames; ++i) pcm->samples.push_back(f(i));
        AudioClip& c = w.addAsset<AudioClip>(name);
        c.setPcm(pcm);
        c.setDuration(pcm->seconds());
        return c;
    }
    AudioClip& level(const std::string& name, float v, std::size_t frames = 4410) {
        return clip(name, frames, [v](std::size_t) { return v; });
    }
    std::vector<float> mix(std::size_t frames) {
        std::vector<float> out(frames * static_cast<std::size_t>(mixer.channels()), 99.0f);
        mixer.mix(out.data(), frames);
        return out;
    }
    void frame() { w.frame(1.0 / 60); }
    // The first frame from `from` on that is silent, or `out.size()` when none is.
    static std::size_t silentFrom(const std::vector<float>& out, std::size_t from = 0) {
        for (std::size_t i = from; i < out.size(); ++i)
            if (out[i] == 0) return i;
        return out.size();
    }

    test::QuietLog quietLog_;
    World w;
    Mixer mixer{kSampleRate, 1};
    AudioSource* a = nullptr;
    AudioSource* b = nullptr;
};

TEST_F(MixerTest, GainIsVolumeTimesMuteTimesMasterVolume) {
    struct Case {
        float volume, master;
        bool mute;
        float heard;
    };
    const Case cases[] = {
        {1, 1, false, 0.5f}, {0.5f, 1, false, 0.25f}, {0.8f, 0.5f, false, 0.2f},
        {1, 0, false, 0},    {1, 1, true, 0},
    };
    a->setClip(&level("tone", 0.5f));
    a->setLoop(true);
    a->play();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "volume " << c.volume << ", master " << c.master << (c.mute ? ", muted" : ""));
        a->setVolume(c.volume);
        a->setMute(c.mute);
        w.setMasterVolume(c.master);
        frame();
        for (float s : mix(64)) ASSERT_FLOAT_EQ(s, c.heard);
    }
}

TEST_F(MixerTest, EachBusVolumeSetsOnlyTheSourcesOnIt) {
    // A music source at 0.5 and an effect at 0.25 in the mixed output; the buses then turned down.
    struct Case {
        float musicBus, effectsBus;
        float heard;
    };
    const Case cases[] = {{1, 1, 0.75f}, {0.2f, 1, 0.35f}, {1, 0.4f, 0.6f}, {0, 0, 0}, {0.5f, 0.5f, 0.375f}};
    a->setBus(Bus::Music);
    a->setClip(&level("music", 0.5f));
    b->setClip(&level("door", 0.25f));
    for (AudioSource* s : {a, b}) {
        s->setLoop(true);
        s->play();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "music " << c.musicBus << ", effects " << c.effectsBus);
        w.system<AudioSystem>().setBusVolume(Bus::Music, c.musicBus);
        w.system<AudioSystem>().setBusVolume(Bus::Effects, c.effectsBus);
        frame();
        for (float s : mix(64)) ASSERT_FLOAT_EQ(s, c.heard);
    }
    b->playOneShot(&level("click", 0.5f, 64));
    w.system<AudioSystem>().setBusVolume(Bus::Music, 0);
    w.system<AudioSystem>().setBusVolume(Bus::Effects, 0.5f);
    frame();
    EXPECT_FLOAT_EQ(mix(1)[0], 0.125f + 0.25f) << "a one-shot plays on its source's bus";
}

TEST_F(MixerTest, LoopsWrapAndClipsThatDoNotLoopEnd) {
    // Frame i of the clip holds i / 10000, so the output tells where in the clip the mixer is. The
    // clip outlasts a game frame, so the source's state still plays it after one.
    AudioClip& ramp = clip("ramp", 1000, [](std::size_t i) { return static_cast<float>(i) / 10000; });
    a->setClip(&ramp);
    a->setLoop(true);
    a->play();
    frame();
    std::vector<float> out = mix(2500);
    EXPECT_FLOAT_EQ(out[999], 0.0999f);
    EXPECT_FLOAT_EQ(out[1000], 0.0f);  // wrapped to the start
    EXPECT_FLOAT_EQ(out[2300], 0.0300f);

    a->setLoop(false);
    a->play();  // again: from the beginning
    frame();
    out = mix(2500);
    EXPECT_FLOAT_EQ(out[1], 0.0001f);
    EXPECT_FLOAT_EQ(out[999], 0.0999f);
    EXPECT_EQ(silentFrom(out, 1), 1000u);
    EXPECT_EQ(mixer.sounding(), 0u);

    // A stopped source is silent from the next buffer on, whatever was left of its clip.
    a->setLoop(true);
    a->play();
    frame();
    mix(10);
    a->stop();
    frame();
    for (float s : mix(64)) ASSERT_EQ(s, 0);
}

TEST_F(MixerTest, OneShotsRingToTheirEndOverWhatPlays) {
    AudioClip& hum = level("hum", 0.25f);
    AudioClip& knock = level("knock", 0.1f, 200);
    a->setClip(&hum);
    a->setLoop(true);
    a->play();
    b->setVolume(0.5f);
    b->playOneShot(&knock);
    b->playOneShot(&knock);
    frame();
    // Two posts before the device asks again (the game runs faster than the device's buffers): the
    // one-shots of the first must not be lost.
    b->playOneShot(&knock);
    frame();
    std::vector<float> out = mix(300);
    EXPECT_FLOAT_EQ(out[0], 0.25f + 3 * 0.05f);
    EXPECT_FLOAT_EQ(out[199], 0.25f + 3 * 0.05f);
    EXPECT_FLOAT_EQ(out[200], 0.25f);  // the one-shots are over, the loop plays on
    EXPECT_EQ(mixer.sounding(), 1u);
    EXPECT_TRUE(a->isPlaying());
    EXPECT_EQ(b->oneShots(), 3);
    EXPECT_FALSE(b->isPlaying());
}

TEST_F(MixerTest, DoublePitchPlaysTwiceAsFastForHalfAsLong) {
    struct Case {
        float pitch;
        std::size_t heardFrames;
        int gameFrames;  // the source's state ends with the sound
    };
    const Case cases[] = {{1, 4410, 6}, {2, 2205, 3}, {0.5f, 8820, 12}};
    AudioClip& tone = level("tone", 0.5f);  // 0.1 s
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pitch " << c.pitch);
        a->setPitch(c.pitch);
        a->setClip(&tone);
        a->play();
        frame();
        EXPECT_EQ(silentFrom(mix(10000)), c.heardFrames);
        for (int i = 2; i < c.gameFrames; ++i) frame();
        EXPECT_TRUE(a->isPlaying());
        frame();
        EXPECT_FALSE(a->isPlaying());
    }
    // Pitch follows the frequency: a 441 Hz square wave an octave up crosses zero twice as often.
    AudioClip& square = clip("square", 4410, [](std::size_t i) { return (i / 50) % 2 ? -0.5f : 0.5f; });
    a->setClip(&square);
    a->setPitch(2);
    a->play();
    frame();
    const std::vector<float> out = mix(1000);
    int flips = 0;
    for (std::size_t i = 1; i < out.size(); ++i) flips += (out[i] > 0) != (out[i - 1] > 0);
    EXPECT_EQ(flips, 39);  // 40 half-periods of 25 frames
}

TEST_F(MixerTest, SourcesAddUpAndClipAtFullScale) {
    struct Case {
        float first, second, heard;
    };
    const Case cases[] = {{0.3f, 0.4f, 0.7f}, {0.8f, 0.8f, 1.0f}, {-0.8f, -0.7f, -1.0f}, {0.9f, -0.4f, 0.5f}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << " + " << c.second);
        a->setClip(&level("a" + std::to_string(n), c.first));
        b->setClip(&level("b" + std::to_string(n++), c.second));
        a->play();
        b->play();
        frame();
        for (float s : mix(32)) ASSERT_FLOAT_EQ(s, c.heard);
    }
}

TEST(MixerStereo, MonoClipsFeedBothChannelsAndStereoClipsKeepTheirs) {
    Mixer mixer(kSampleRate, 2);
    auto mono = std::make_shared<Pcm>(Pcm{kSampleRate, 1, std::vector<float>(100, 0.5f)});
    auto stereo = std::make_shared<Pcm>(Pcm{kSampleRate, 2, {}});
    for (int i = 0; i < 100; ++i) stereo->samples.insert(stereo->samples.end(), {0.1f, -0.2f});
    mixer.post({{1, mono, 1, 1, false}, {2, stereo, 1, 1, false}}, {});
    std::vector<float> out(2 * 50);
    mixer.mix(out.data(), 50);
    EXPECT_FLOAT_EQ(out[20], 0.6f);
    EXPECT_FLOAT_EQ(out[21], 0.3f);
}

}  // namespace
}  // namespace kb
