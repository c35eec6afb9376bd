#include "game/state/sounds.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <stdexcept>
#include <string>

#include "engine/audio/named_sounds.hpp"
#include "game/state/tunes.hpp"

namespace kb::game {
namespace {

float peak(const Pcm& p) {
    float m = 0;
    for (float x : p.samples) m = std::max(m, std::abs(x));
    return m;
}

// The power of `freq` in frames [from, from + count), by the Goertzel recurrence.
double power(const Pcm& p, double freq, std::size_t from, std::size_t count) {
    const double k = 2 * std::cos(2 * std::numbers::pi * freq / p.rate);
    double s1 = 0, s2 = 0;
    for (std::size_t i = from; i < from + count && i < p.samples.size(); ++i) {
        const double s0 = p.samples[i] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - k * s1 * s2;
}

std::string tuneName(int i) {
    return "tune" + std::to_string(i);
}

struct Sound {
    std::string name;
    bool loops;
};

// Every sound the game's clips may name.
std::vector<Sound> gameSounds() {
    std::vector<Sound> v{
        {"door", false}, {"engine", true}, {"rain", true}, {"thunder", false}, {"click", false}};
    for (int i = 0; i < kTuneCount; ++i) v.push_back({tuneName(i), true});
    return v;
}

class GameSounds : public testing::Test {
protected:
    static void SetUpTestSuite() { registerGameSounds(); }
};

TEST_F(GameSounds, EverySoundIsTheSameEachTimeAndHasItsStatedLength) {
    for (const Sound& s : gameSounds()) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(synthExists(s.name));
        const Pcm& p = *sharedSynth(s.name);
        EXPECT_EQ(p.rate, kSampleRate);
        EXPECT_EQ(p.channels, 1);
        EXPECT_NEAR(p.seconds(), synthSeconds(s.name), 1.0 / kSampleRate);
        EXPECT_TRUE(
            std::all_of(p.samples.begin(), p.samples.end(), [](float x) { return std::isfinite(x); }));
        EXPECT_GT(peak(p), 0.3f);  // loud enough to hear, and no louder than full scale
        EXPECT_LE(peak(p), 1.0f);
        EXPECT_EQ(synthesize(s.name).samples, p.samples);
        // Another seed, another sound (a tune's notes are checked below, which is quicker).
        if (!s.name.starts_with("tune")) {
            EXPECT_NE(synthesize(s.name, kSynthSeed + 1).samples, p.samples);
        }
    }
    EXPECT_NEAR(synthSeconds("door"), 1.2, 1e-9);
    EXPECT_NEAR(synthSeconds("thunder"), 3.0, 1e-9);
    EXPECT_FALSE(synthExists(tuneName(kTuneCount)));
}

TEST_F(GameSounds, LoopsJoinWithoutAClickAndOneShotsEndInSilence) {
    for (const Sound& s : gameSounds()) {
        SCOPED_TRACE(s.name);
        const std::vector<float>& v = sharedSynth(s.name)->samples;
        float largestStep = 0;
        for (std::size_t i = 1; i < v.size(); ++i)
            largestStep = std::max(largestStep, std::abs(v[i] - v[i - 1]));
        if (s.loops) {
            // The join from the last frame to the first is no bigger a step than any within the loop.
            EXPECT_LE(std::abs(v.front() - v.back()), largestStep);
        } else {
            EXPECT_LT(std::abs(v.back()), 0.01f);
        }
    }
}

TEST_F(GameSounds, TheSevenTunesDifferInKeyTempoInstrumentAndNotes) {
    std::set<std::string> instruments;
    std::set<int> tempos;
    std::vector<std::vector<int>> melodies;
    for (int i = 0; i < kTuneCount; ++i) {
        SCOPED_TRACE(i);
        const Tune t = tuneScore(i);
        EXPECT_GE(t.seconds, 8.0);
        EXPECT_LE(t.seconds, 16.0);
        EXPECT_NEAR(t.seconds, synthSeconds(tuneName(i)), 1e-9);
        instruments.insert(t.instrument);
        tempos.insert(t.bpm);
        // Every note is in the tune's key, and the melody comes home to the tonic.
        const std::set<int> scale =
            t.minor ? std::set<int>{0, 2, 3, 5, 7, 8, 10} : std::set<int>{0, 2, 4, 5, 7, 9, 11};
        for (const auto* part : {&t.melody, &t.bass, &t.chords})
            for (const synth::Note& n : *part) {
                ASSERT_TRUE(scale.count(((n.midi - t.root) % 12 + 12) % 12)) << "note " << n.midi;
                ASSERT_LE(n.start + n.length, t.seconds + 1e-9);
            }
        ASSERT_GE(t.melody.size(), 8u);
        EXPECT_EQ(((t.melody.back().midi - t.root) % 12 + 12) % 12, 0);
        std::vector<int> intervals;  // the melody's shape, whatever its key
        for (std::size_t k = 1; k < t.melody.size(); ++k)
            intervals.push_back(t.melody[k].midi - t.melody[k - 1].midi);
        melodies.push_back(intervals);
        std::vector<int> reseeded;
        for (const synth::Note& n : tuneScore(i, kSynthSeed + 1).melody) reseeded.push_back(n.midi);
        std::vector<int> notes;
        for (const synth::Note& n : t.melody) notes.push_back(n.midi);
        EXPECT_NE(reseeded, notes);

        // What is heard follows the score: in the first bar the bass's root sounds far louder than the
        // note a semitone above it.
        const Pcm& p = *sharedSynth(tuneName(i));
        const double root = 440.0 * std::pow(2.0, (t.bass.front().midi - 69) / 12.0);
        const std::size_t bar = static_cast<std::size_t>(4 * 60.0 / t.bpm * kSampleRate);
        EXPECT_GT(power(p, root, 0, bar), 10 * power(p, root * std::pow(2.0, 1 / 12.0), 0, bar));
    }
    EXPECT_EQ(instruments.size(), static_cast<std::size_t>(kTuneCount));
    EXPECT_EQ(tempos.size(), static_cast<std::size_t>(kTuneCount));
    for (int i = 0; i < kTuneCount; ++i)
        for (int j = i + 1; j < kTuneCount; ++j)
            EXPECT_NE(melodies[i], melodies[j]) << "tunes " << i << " and " << j;
    EXPECT_THROW(tuneScore(kTuneCount), std::invalid_argument);
    EXPECT_THROW(tuneSeconds(-1), std::invalid_argument);
}

}  // namespace
}  // namespace kb::game
