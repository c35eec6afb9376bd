#include "game/state/tunes.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace kb::game {

namespace {

using synth::framesOf;
using synth::Instrument;
using synth::Rng;
using synth::seedFor;

struct Style {
    int root;
    bool minor;
    int bpm;
    int bars;
    Instrument instrument;      // the melody's
    std::array<int, 4> chords;  // scale degree of each bar's chord, repeating
    bool pentatonic;            // the melody keeps to five notes of the scale
    int bassPattern;            // 0 half notes, 1 root and fifth on the beats, 2 held
};

// One livery, one tune: each has its own key, tempo and instrument.
constexpr std::array<Style, kTuneCount> kStyles{{
    {60, false, 124, 8, Instrument::Bell, {0, 4, 5, 3}, false, 0},   // C major, I V vi IV
    {62, true, 96, 4, Instrument::Pluck, {0, 6, 5, 6}, false, 1},    // D minor, i VII VI VII
    {65, false, 140, 8, Instrument::Organ, {0, 3, 4, 3}, false, 1},  // F major, I IV V IV
    {57, true, 84, 4, Instrument::Marimba, {0, 3, 4, 0}, false, 0},  // A minor, i iv v i
    {67, false, 132, 8, Instrument::Square, {0, 5, 3, 4}, true, 1},  // G major, I vi IV V
    {63, false, 72, 4, Instrument::Flute, {0, 2, 3, 4}, false, 2},   // E flat major, I iii IV V
    {64, true, 100, 4, Instrument::Strings, {0, 5, 2, 6}, true, 2},  // E minor, i VI III VII
}};

constexpr std::array<int, 7> kMajor{0, 2, 4, 5, 7, 9, 11}, kMinor{0, 2, 3, 5, 7, 8, 10};

int noteOf(const Style& s, int degree, int base) {
    const auto& scale = s.minor ? kMinor : kMajor;
    const int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    return base + 12 * octave + scale[static_cast<std::size_t>(degree - 7 * octave)];
}

double tuneLength(const Style& s) {
    return s.bars * 4 * 60.0 / s.bpm;
}

bool allowed(const Style& s, int degree) {
    if (!s.pentatonic) return true;
    const int d = ((degree % 7) + 7) % 7;
    return s.minor ? (d != 1 && d != 5) : (d != 3 && d != 6);  // minor and major pentatonic
}

int nearestChordTone(const Style& s, int degree, int chord) {
    int best = degree, bestDist = 100;
    for (int d = degree - 3; d <= degree + 3; ++d) {
        const int rel = ((d - chord) % 7 + 7) % 7;
        if ((rel == 0 || rel == 2 || rel == 4) && allowed(s, d) && std::abs(d - degree) < bestDist)
            best = d, bestDist = std::abs(d - degree);
    }
    return best;
}

// A two-bar phrase: onsets on an eighth-note grid and a scale-degree contour that walks mostly by
// step and lands on chord tones on the strong beats.
struct Phrase {
    std::vector<int> steps, degrees;
};

Phrase makePhrase(const Style& s, Rng& rng, int start) {
    Phrase ph;
    int degree = start;
    for (int step = 0; step < 16; ++step) {
        const bool beat = step % 2 == 0;
        if (step != 0 && !rng.chance(beat ? 0.72 : 0.3)) continue;
        if (step != 0) {
            const double r = rng.uniform();
            const int move = r < 0.5 ? 1 : (r < 0.8 ? 2 : (r < 0.9 ? 0 : 3));
            degree += rng.chance(degree > 4 ? 0.65 : 0.4) ? -move : move;
        }
        degree = std::clamp(degree, -2, 9);
        while (!allowed(s, degree)) ++degree;
        if (step % 4 == 0)
            degree = nearestChordTone(s, degree, s.chords[static_cast<std::size_t>(step / 8) % 4]);
        ph.steps.push_back(step);
        ph.degrees.push_back(degree);
    }
    return ph;
}

void addPhrase(Tune& t, const Style& s, const Phrase& ph, int firstBar, int shift, bool cadence) {
    const double eighth = 30.0 / s.bpm;
    const int base = s.root < 64 ? s.root + 12 : s.root;
    const std::size_t count = ph.steps.size();
    for (std::size_t i = 0; i < count; ++i) {
        const int step = ph.steps[i];
        const int bar = firstBar + step / 8;
        int degree = ph.degrees[i] + shift;
        if (step % 4 == 0) degree = nearestChordTone(s, degree, s.chords[static_cast<std::size_t>(bar) % 4]);
        int next = i + 1 < count ? ph.steps[i + 1] : 16;
        if (cadence && i + 1 == count) degree = degree > 3 ? 7 : 0;  // home to the tonic
        if (cadence && i + 1 == count) next = 16;
        const int span = std::min(next - step, cadence && i + 1 == count ? 16 : 4);
        const float velocity = step % 8 == 0 ? 1.0f : (step % 2 == 0 ? 0.85f : 0.7f);
        t.melody.push_back(
            {noteOf(s, degree, base), (firstBar * 8 + step) * eighth, span * eighth * 0.92, velocity});
    }
}

const Style& styleOf(int index) {
    if (index < 0 || index >= kTuneCount) throw std::invalid_argument("no tune " + std::to_string(index));
    return kStyles[static_cast<std::size_t>(index)];
}

}  // namespace

Tune tuneScore(int index, std::uint32_t seed) {
    const Style& s = styleOf(index);
    Rng rng(seedFor("tune", seed) + static_cast<std::uint64_t>(index) * 7919);
    Tune t;
    t.root = s.root;
    t.minor = s.minor;
    t.bpm = s.bpm;
    t.bars = s.bars;
    t.instrument = synth::instrumentName(s.instrument);
    t.seconds = static_cast<double>(framesOf(tuneLength(s))) / kSampleRate;

    // A: bars 1-2; A': the same shifted onto the next chords; in eight-bar tunes a new B phrase and A
    // again to close. The last phrase always comes home to the tonic.
    const Phrase a = makePhrase(s, rng, 4);
    const Phrase b = makePhrase(s, rng, 2);
    const int shiftA = s.chords[2] - s.chords[0];
    if (s.bars == 4) {
        addPhrase(t, s, a, 0, 0, false);
        addPhrase(t, s, a, 2, shiftA > 3 ? shiftA - 7 : shiftA, true);
    } else {
        addPhrase(t, s, a, 0, 0, false);
        addPhrase(t, s, a, 2, shiftA > 3 ? shiftA - 7 : shiftA, false);
        addPhrase(t, s, b, 4, 0, false);
        addPhrase(t, s, a, 6, 0, true);
    }

    const double beat = 60.0 / s.bpm;
    const int bassBase = s.root - 24, chordBase = s.root - 12;
    for (int bar = 0; bar < s.bars; ++bar) {
        const int c = s.chords[static_cast<std::size_t>(bar) % 4];
        const double at = bar * 4 * beat;
        for (int k : {0, 2, 4}) t.chords.push_back({noteOf(s, c + k, chordBase), at, 4 * beat * 0.95, 0.8f});
        const int root = noteOf(s, c, bassBase), fifth = noteOf(s, c + 4, bassBase);
        switch (s.bassPattern) {
            case 0:
                t.bass.push_back({root, at, 1.8 * beat, 1.0f});
                t.bass.push_back({root, at + 2 * beat, 1.8 * beat, 0.85f});
                break;
            case 1:
                for (int q = 0; q < 4; ++q)
                    t.bass.push_back(
                        {q % 2 ? fifth : root, at + q * beat, 0.85 * beat, q == 0 ? 1.0f : 0.8f});
                break;
            default:
                t.bass.push_back({root, at, 3.8 * beat, 1.0f});
                break;
        }
    }
    return t;
}

double tuneSeconds(int index) {
    return static_cast<double>(framesOf(tuneLength(styleOf(index)))) / kSampleRate;
}

Pcm playTune(int index, std::uint32_t seed) {
    const Style& s = styleOf(index);
    const Tune t = tuneScore(index, seed);
    Rng rng(seedFor("tune-voice", seed) + static_cast<std::uint64_t>(index));
    const std::array<synth::Part, 3> parts{{
        {Instrument::Pad, 0.12f, t.chords},
        {Instrument::Bass, 0.35f, t.bass},
        {s.instrument, 0.5f, t.melody},
    }};
    return synth::mixScore(t.seconds, parts, 0.7f, rng);
}

}  // namespace kb::game
