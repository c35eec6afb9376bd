#include "engine/audio/audio_system.hpp"
#include "engine/core/field_json.hpp"

#include <gtest/gtest.h>

#include "engine/platform/log.hpp"
#include "tests/support/engine_guards.hpp"

namespace kb {
namespace {

// Plays a source from its update hook, as a script does, once armed.
class Starter : public Behaviour {
public:
    void update() override {
        if (source && armed) source->play();
        armed = false;
    }
    AudioSource* source = nullptr;
    bool armed = false;
};

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerAudioTypes();
        w.clock().setFixedFrameStep(1.0 / 60);
        bell.setDuration(1.0);
        source = w.addComponent<AudioSource>(w.createObject("Bus"));
        source->setClip(&bell);
        starter = w.addComponent<Starter>(w.createObject("Script"));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) w.frame(1.0 / 60);
    }

    test::QuietLog quietLog_;
    World w;
    AudioClip& bell = w.addAsset<AudioClip>("bell");
    AudioClip& horn = w.addAsset<AudioClip>("horn");
    AudioSource* source = nullptr;
    Starter* starter = nullptr;
};

TEST_F(AudioTest, PlayStopAndOneShots) {
    source->play();
    EXPECT_TRUE(source->isPlaying());
    source->playOneShot(&horn);
    source->playOneShot(&horn);
    source->playOneShot(nullptr);  // ignored with a warning
    EXPECT_EQ(source->state(), nlohmann::json::parse(R"({"clip": "bell", "volume": 1, "playing": true,
        "loop": false, "oneShots": 2, "lastOneShot": "horn"})"));
    source->stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->clip(), &bell);  // one-shots leave the source's clip alone

    // Changing the clip stops the old one; without a clip nothing plays.
    source->play();
    source->setClip(&horn);
    EXPECT_FALSE(source->isPlaying());
    source->setClip(nullptr);
    source->play();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, NonLoopingSourceStopsWhenItsClipRunsOut) {
    struct Case {
        double duration;
        bool loop;
        double timeScale;
        int framesAfterPlay;
        bool playing;
    };
    const Case cases[] = {
        {1.0, false, 1, 59, true},
        {1.0, false, 1, 60, false},
        // Unscaled time: a paused game still lets a sound end.
        {1.0, false, 0, 60, false},
        {1.0, true, 1, 600, true},
        {0.0, false, 1, 600, true},  // unknown length: plays until stopped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.duration << " s" << (c.loop ? " loop" : "") << ", scale "
                                          << c.timeScale << ", " << c.framesAfterPlay << " frames");
        bell.setDuration(c.duration);
        source->setLoop(c.loop);
        w.clock().setTimeScale(c.timeScale);
        // The frame in which play() is called does not count towards the clip.
        starter->source = source;
        starter->armed = true;
        frames(1);
        ASSERT_TRUE(source->isPlaying());
        frames(c.framesAfterPlay);
        EXPECT_EQ(source->isPlaying(), c.playing);
        source->stop();
    }
}

TEST_F(AudioTest, PlayOnEnableAndDisabledSources) {
    Object* o = w.createObject("Radio");
    o->setActive(false);
    auto* radio = w.addComponent<AudioSource>(o);
    radio->setClip(&bell);
    radio->setPlayOnEnable(true);
    radio->play();  // an inactive source stays silent
    EXPECT_FALSE(radio->isPlaying());

    o->setActive(true);
    EXPECT_TRUE(radio->isPlaying());
    radio->setEnabled(false);
    EXPECT_FALSE(radio->isPlaying());
    radio->setEnabled(true);
    EXPECT_TRUE(radio->isPlaying());

    // A source destroyed mid-play must leave the system, or the next frame reads freed memory.
    Ref<AudioSource> handle(radio);
    w.destroy(o);
    frames(2);
    for (AudioSource* s : w.system<AudioSystem>().sources()) EXPECT_EQ(s, source);
    // A script's later play() through its handle warns once, for the dead handle alone.
    std::size_t cursor = Log::total();
    handle->play();
    EXPECT_EQ(Log::takeSince(cursor).size(), 1u);
}

TEST_F(AudioTest, EffectiveVolumeFollowsMasterAndMute) {
    source->setVolume(0.8f);
    w.setMasterVolume(0.5f);
    EXPECT_FLOAT_EQ(source->effectiveVolume(), 0.4f);
    source->setMute(true);
    EXPECT_EQ(source->effectiveVolume(), 0);
}

}  // namespace
}  // namespace kb
