/*
 * Opens the audio system's device through SDL, once with a driver name that does not exist and
 * once with SDL's dummy driver. Each test gives a clip the hum synth, sets SDL_AUDIODRIVER before
 * the open, then runs frames with a source playing. The source's playing state must not depend on
 * the device: it goes on without one and after it closes. Errors are counted from a log cursor
 * taken just before the open.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_system.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/audio/named_sounds.hpp"
#include "engine/platform/log.hpp"
#include "tests/support/engine_guards.hpp"

namespace kb {
namespace {

// A named sound of the tests' own, a quiet hum that loops.
const char* testHum() {
    registerSynth("device-test-hum", 0.5, [](std::uint32_t) {
        Pcm p;
        // Half a second of samples, to match the 0.5 given to registerSynth.
        p.samples.resize(kSampleRate / 2);
        for (std::size_t i = 0; i < p.samples.size(); ++i)
            p.samples[i] = 0.1f * static_cast<float>(i % 441) / 441;
        return p;
    });
    return "device-test-hum";
}

// The cursor comes by value, so the caller's own stays where it was and can be used again.
std::vector<LogLine> errorsSince(std::size_t cursor) {
    std::vector<LogLine> out;
    for (LogLine& l : Log::takeSince(cursor))
        if (l.level == LogLevel::Error) out.push_back(std::move(l));
    return out;
}

TEST(AudioDevice, WithoutADeviceTheGameGoesOnSilentAfterOneError) {
    test::QuietLog quietLog;
    registerAudioTypes();
    World w;
    w.clock().setFixedFrameStep(1.0 / 60);
    AudioClip& door = w.addAsset<AudioClip>("door");
    door.setSynth(testHum());
    door.setDuration(0.5);
    auto* source = w.addComponent<AudioSource>(w.createObject("Bus"));
    source->setClip(&door);
    AudioSystem& audio = w.system<AudioSystem>();

    test::EnvVar driver("SDL_AUDIODRIVER", "no-such-driver");  // SDL reads it when its audio starts
    const std::size_t cursor = Log::total();
    EXPECT_FALSE(audio.openAudioDevice());
    EXPECT_EQ(errorsSince(cursor).size(), 1u);
    EXPECT_FALSE(audio.audioDeviceOpen());
    EXPECT_EQ(audio.mixer(), nullptr);
    source->play();
    // Ten frames are 1/6 s, well inside the 0.5 s clip, so a source that does not loop must still
    // be playing.
    for (int i = 0; i < 10; ++i) w.frame(1.0 / 60);
    EXPECT_TRUE(source->isPlaying());  // the state runs on as in a headless run
    audio.closeAudioDevice();          // closing what never opened is harmless
}

TEST(AudioDevice, PlaysThroughTheDeviceWhileTheGameRunsAndCloses) {
    test::QuietLog quietLog;
    registerAudioTypes();
    World w;
    w.clock().setFixedFrameStep(1.0 / 60);
    AudioClip& hum = w.addAsset<AudioClip>("hum");
    hum.setSynth(testHum());
    AudioSystem& audio = w.system<AudioSystem>();

    test::EnvVar driver("SDL_AUDIODRIVER", "dummy");  // a silent driver with a real device thread
    const std::size_t cursor = Log::total();
    ASSERT_TRUE(audio.openAudioDevice()) << (errorsSince(cursor).empty() ? "" : errorsSince(cursor)[0].text);
    EXPECT_TRUE(audio.openAudioDevice());  // already open
    ASSERT_NE(audio.mixer(), nullptr);
    EXPECT_EQ(audio.mixer()->channels(), 2);
    ASSERT_NE(hum.pcm(), nullptr);  // made when the device opened

    auto* source = w.addComponent<AudioSource>(w.createObject("Bus"));
    source->setClip(&hum);
    source->setLoop(true);
    source->play();
    for (int i = 0; i < 30; ++i) {
        source->setPitch(1 + i / 30.0f);
        // One-shots start at frames 0, 10 and 20, over the loop, while its pitch climbs from 1 to
        // nearly 2.
        if (i % 10 == 0) source->playOneShot(&hum);
        w.frame(1.0 / 60);
    }
    audio.closeAudioDevice();
    EXPECT_FALSE(audio.audioDeviceOpen());
    EXPECT_EQ(audio.mixer(), nullptr);
    // Runs a frame after the close, with the source still looping and no mixer left.
    w.frame(1.0 / 60);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(errorsSince(cursor).empty());
}

}  // namespace
}  // namespace kb
