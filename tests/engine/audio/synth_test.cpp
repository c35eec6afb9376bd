/*
 * Checks the synthesiser from the bottom up: filters on pure tones, single notes, a mixed score,
 * then sounds made and shared by name. Pitch and filter claims are measured as ratios of power()
 * over a tone or a note. Claims about placement, mixing order and seeds compare samples exactly,
 * which works because a source given the same seed repeats its draws. The named-sound tests lean
 * on a process-wide registry, filled once for the suite, and on the counter blipsMade, which is
 * compared with an earlier reading and not with a fixed number.
 */
#include "engine/audio/synth.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "engine/audio/named_sounds.hpp"

namespace kb {
namespace {

using synth::Instrument;

// The power of `freq` in frames [from, from + count), by the Goertzel recurrence.
double power(const std::vector<float>& s, double freq, std::size_t from, std::size_t count) {
    const double k = 2 * std::cos(2 * std::numbers::pi * freq / kSampleRate);
    double s1 = 0, s2 = 0;
    // A window that runs past the end is cut short. The result is not divided by the count, so two
    // powers compare fairly only over the same number of frames.
    for (std::size_t i = from; i < from + count && i < s.size(); ++i) {
        const double s0 = s[i] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The squared magnitude comes straight from the last two states, so no complex arithmetic is
    // needed.
    return s1 * s1 + s2 * s2 - k * s1 * s2;
}

double semitonesUp(double freq, double n) {
    return freq * std::pow(2.0, n / 12.0);
}

std::vector<float> tone(double seconds, double freq) {
    std::vector<float> s(synth::framesOf(seconds));
    // The phase handed to sine() is in cycles, not radians: a 200 Hz tone reaches 100 after half a
    // second.
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = synth::sine()(freq * static_cast<double>(i) / kSampleRate);
    return s;
}

TEST(SynthFilters, PassWhatTheirShapeKeepsAndCutTheRest) {
    struct Case {
        synth::Filter shape;
        double cutoff, q, kept, cut;
    };
    // The cut tones lie far enough out for a second-order slope. An ideal band pass at 1000 with q
    // 2 passes about 1 / sqrt(1 + (2 * 7.875)^2) = 0.063 of a tone at 8000, under the limit of
    // 0.1.
    const Case cases[] = {
        {synth::Filter::LowPass, 500, 0.7, 100, 5000},
        {synth::Filter::HighPass, 2000, 0.7, 8000, 200},
        {synth::Filter::BandPass, 1000, 2, 1000, 8000},
        {synth::Filter::BandPass, 1000, 2, 1000, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.shape) << " at " << c.cutoff);
        auto gain = [&](double freq) {
            std::vector<float> s = tone(1.0, freq);  // whole cycles, so the loop joins
            synth::filterLoop(s, synth::biquad(c.shape, c.cutoff, c.q));
            // The root turns a ratio of powers into a ratio of amplitudes. The filter worked on s
            // in place, so the reference tone is made afresh.
            return std::sqrt(power(s, freq, 0, s.size()) / power(tone(1.0, freq), freq, 0, s.size()));
        };
        EXPECT_NEAR(gain(c.kept), 1.0, 0.1);
        EXPECT_LT(gain(c.cut), 0.1);
    }
}

TEST(SynthInstruments, EachPlaysItsNoteAndWrapsRoundTheLoop) {
    const Instrument all[] = {Instrument::Bell,    Instrument::Pluck,  Instrument::Organ,
                              Instrument::Marimba, Instrument::Square, Instrument::Flute,
                              Instrument::Strings, Instrument::Bass,   Instrument::Pad};
    const synth::Note a4{.midi = 69, .start = 0, .length = 0.4, .velocity = 1};
    for (Instrument in : all) {
        SCOPED_TRACE(synth::instrumentName(in));
        std::vector<float> loop(synth::framesOf(1.0), 0);
        synth::Rng rng(1);
        synth::renderNote(loop, in, a4, 0.5f, rng);
        const std::size_t held = synth::framesOf(0.4);
        // The neighbours are about 466.2 and 415.3 Hz. A window of 0.4 s resolves roughly 2.5 Hz,
        // so power there would mean a note out of tune, not leakage from 440.
        EXPECT_GT(power(loop, 440, 0, held), 10 * power(loop, semitonesUp(440, 1), 0, held));
        EXPECT_GT(power(loop, 440, 0, held), 10 * power(loop, semitonesUp(440, -1), 0, held));
        EXPECT_TRUE(std::all_of(loop.begin(), loop.end(), [](float x) { return std::isfinite(x); }));

        // The same note started 0.8 s in rings on past the end into the loop's start: the loop is the
        // first one turned round, sample for sample.
        std::vector<float> late(loop.size(), 0);
        // Seeded like the first source, since an instrument that draws random numbers could not
        // match sample for sample otherwise.
        synth::Rng rng2(1);
        synth::Note shifted = a4;
        shifted.start = 0.8;
        synth::renderNote(late, in, shifted, 0.5f, rng2);
        std::vector<float> turned = loop;
        // The last 0.8 s moves to the front, so the note's first frame lands at 0.8 s and what
        // sounded from 0.2 s on lands at frame 0.
        std::rotate(turned.begin(), turned.end() - static_cast<std::ptrdiff_t>(synth::framesOf(0.8)),
                    turned.end());
        EXPECT_EQ(late, turned);
    }
    std::vector<float> none;
    synth::Rng rng(1);
    synth::renderNote(none, Instrument::Bell, a4, 1, rng);  // an empty loop takes no note
    EXPECT_TRUE(none.empty());
}

TEST(SynthScore, PartsAreMixedInOrderAndScaledToThePeak) {
    const synth::Note low[] = {{.midi = 45, .start = 0, .length = 0.5}};
    const synth::Note high[] = {{.midi = 81, .start = 0.25, .length = 0.25, .velocity = 0.5f}};
    const synth::Part parts[] = {{Instrument::Bass, 0.35f, low}, {Instrument::Pluck, 0.5f, high}};
    synth::Rng rng(7);
    const Pcm p = synth::mixScore(1.0, parts, 0.7f, rng);
    ASSERT_EQ(p.frames(), synth::framesOf(1.0));
    float peak = 0;
    for (float x : p.samples) peak = std::max(peak, std::abs(x));
    EXPECT_FLOAT_EQ(peak, 0.7f);

    // Parts play in order from one random source: the pluck's string is drawn after the bass.
    std::vector<float> byHand(p.frames(), 0);
    synth::Rng same(7);
    synth::renderNote(byHand, Instrument::Bass, low[0], 0.35f, same);
    synth::renderNote(byHand, Instrument::Pluck, high[0], 0.5f, same);
    // Scaled once, after both notes are in: scaling each alone would change the balance between
    // the parts.
    synth::normalise(byHand, 0.7f);
    EXPECT_EQ(p.samples, byHand);

    synth::Rng quiet(7);
    const Pcm silent = synth::mixScore(0.5, {}, 0.7f, quiet);
    // With no parts the peak is 0. A division by it would leave NaN, which fails x == 0.
    EXPECT_TRUE(std::all_of(silent.samples.begin(), silent.samples.end(), [](float x) { return x == 0; }));
}

// A named sound of the test's own: a short tone whose pitch is its seed, counting how often it is
// made.
std::atomic<int> blipsMade{0};
Pcm blip(std::uint32_t seed) {
    ++blipsMade;
    Pcm p;
    // Seeds 300 and 301 give 500 and 501 Hz; seeds 1000 apart give the same tone.
    p.samples = tone(0.05, 200.0 + seed % 1000);
    return p;
}

class NamedSounds : public testing::Test {
protected:
    // Runs once before the suite's first test. Registering in a per-test SetUp would be refused
    // the second time, as the names would be taken.
    static void SetUpTestSuite() {
        registerSynth("test-blip", 0.05, blip);
        registerSynth("test-other", 0.02, [](std::uint32_t) {
            Pcm p;
            p.samples.assign(synth::framesOf(0.02), 0.25f);
            return p;
        });
    }
};

TEST_F(NamedSounds, AreMadeByTheirMakerAndSharedOnceMade) {
    EXPECT_TRUE(synthExists("test-blip"));
    EXPECT_DOUBLE_EQ(synthSeconds("test-blip"), 0.05);
    EXPECT_EQ(synthesize("test-blip", 300).samples, blip(300).samples);
    EXPECT_NE(synthesize("test-blip", 301).samples, blip(300).samples);

    const auto names = synthNames();
    // Looked up by name, as the registry may hold other sounds before these two.
    const auto at = std::find(names.begin(), names.end(), "test-blip");
    ASSERT_NE(at, names.end());
    ASSERT_NE(at + 1, names.end());
    EXPECT_EQ(at[1], "test-other");  // in the order they were registered

    // A second maker under a known name is refused; the first one still makes the sound.
    EXPECT_FALSE(registerSynth("test-blip", 9, [](std::uint32_t) { return Pcm{}; }));
    EXPECT_DOUBLE_EQ(synthSeconds("test-blip"), 0.05);

    prepareSynths({"test-blip", "test-blip", "nothing"});  // the unknown name is passed over
    // Read after prepareSynths, so the two sharedSynth calls below are shown to make nothing
    // themselves.
    const int made = blipsMade;
    const auto shared = sharedSynth("test-blip");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->samples, blip(kSynthSeed).samples);
    EXPECT_EQ(sharedSynth("test-blip"), shared);
    EXPECT_EQ(blipsMade, made + 1);  // only the check above made one more

    // The results follow the order of the names, and a repeated name gets an entry each time. The
    // differing lengths of the two sounds would show a swap.
    const std::vector<Pcm> many = synthesizeMany({"test-other", "test-blip", "test-blip"}, 400);
    ASSERT_EQ(many.size(), 3u);
    EXPECT_EQ(many[0].frames(), synth::framesOf(0.02));
    EXPECT_EQ(many[1].samples, blip(400).samples);
    EXPECT_EQ(many[2].samples, blip(400).samples);
}

TEST_F(NamedSounds, UnknownNamesMakeNothing) {
    EXPECT_FALSE(synthExists("horn"));
    EXPECT_EQ(synthSeconds("horn"), 0);
    EXPECT_EQ(sharedSynth("horn"), nullptr);
    EXPECT_THROW(synthesize("horn"), std::invalid_argument);
    // One unknown name fails the whole batch, even after a known one, whereas prepareSynths passes
    // over it.
    EXPECT_THROW(synthesizeMany({"test-blip", "horn"}), std::invalid_argument);
}

}  // namespace
}  // namespace kb
