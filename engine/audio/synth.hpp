#pragma once
// The synthesiser: the pieces sounds are made of (a seeded random source, a sine table, filters,
// loudness) and instruments that play notes into a loop. It knows no particular sound; a game writes
// its sounds from these pieces and makes them known by name (named_sounds.hpp). Everything is mono
// float at kSampleRate and depends only on its inputs and seed, so two runs hear exactly the same.
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <string_view>
#include <vector>

#include "engine/audio/pcm.hpp"

namespace kb::synth {

inline constexpr double kTwoPi = 2 * std::numbers::pi;

// splitmix64: small, fast and the same on every platform (the standard distributions are not).
class Rng {
public:
    explicit Rng(std::uint64_t seed) : s_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }  // [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    float noise() { return static_cast<float>(uniform() * 2 - 1); }
    bool chance(double p) { return uniform() < p; }

private:
    std::uint64_t s_;
};

// A seed of its own for each name, so two sounds made with one seed do not share their noise.
std::uint64_t seedFor(std::string_view name, std::uint32_t seed);

// A sine table read with linear interpolation. Phases are in cycles, 0 to 1, or fixed point in a
// 32-bit word, where wrapping round is free and a harmonic is a multiple.
class SineTable {
public:
    static constexpr int kBits = 12, kSize = 1 << kBits;
    SineTable() {
        for (int i = 0; i <= kSize; ++i) v_[i] = static_cast<float>(std::sin(kTwoPi * i / kSize));
    }
    float operator()(double phase) const { return at(toFixed(phase)); }
    float at(std::uint32_t phase) const {
        const std::uint32_t i = phase >> (32 - kBits);
        const float f =
            static_cast<float>(phase & ((1u << (32 - kBits)) - 1)) * (1.0f / (1u << (32 - kBits)));
        return v_[i] + (v_[i + 1] - v_[i]) * f;
    }
    static std::uint32_t toFixed(double cycles) {
        return static_cast<std::uint32_t>(
            static_cast<std::int64_t>(std::llround((cycles - std::floor(cycles)) * 4294967296.0)));
    }

private:
    std::array<float, kSize + 1> v_;
};

// The one table, made on first use.
const SineTable& sine();

// A two-pole filter with its state, after the Audio EQ cookbook.
struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    float run(float x) {
        const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

enum class Filter { LowPass, HighPass, BandPass };

// A fresh filter of the given shape at `freq` hertz; a band pass peaks at 1.
Biquad biquad(Filter shape, double freq, double q);

// Filters a loop as if it had been playing for ever: the first pass only settles the filter, so the
// output ends where it begins.
void filterLoop(std::vector<float>& loop, Biquad f);

inline std::size_t framesOf(double seconds) {
    return static_cast<std::size_t>(std::lround(seconds * kSampleRate));
}

// Scales the samples so the loudest is at `peak`; silence stays silent.
void normalise(std::vector<float>& samples, float peak);

// ---- instruments ----

enum class Instrument { Bell, Pluck, Organ, Marimba, Square, Flute, Strings, Bass, Pad };

// "bell", "pluck", ...: the instrument's name in lower case.
const char* instrumentName(Instrument i);

struct Note {
    int midi = 0;        // note number, 60 is middle C
    double start = 0;    // seconds from the loop's start
    double length = 0;   // seconds held, before the instrument's own release
    float velocity = 1;  // 0 to 1
};

// Adds one note into a loop; whatever rings past the loop's end wraps round to its start, so a loop
// of notes joins without a click. The plucked string and the flute's breath draw on `rng`.
void renderNote(std::vector<float>& loop, Instrument instrument, const Note& note, float gain, Rng& rng);

// One line of a score: its notes, all on one instrument at one gain.
struct Part {
    Instrument instrument = Instrument::Pad;
    float gain = 1;
    std::span<const Note> notes;
};

// A loop of `seconds` with every part played into it in order, scaled so its loudest sample is at
// `peak`.
Pcm mixScore(double seconds, std::span<const Part> parts, float peak, Rng& rng);

}  // namespace kb::synth
