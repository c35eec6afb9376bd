#include "game/state/sounds.hpp"

#include <algorithm>
#include <string>

#include "engine/audio/named_sounds.hpp"
#include "engine/audio/synth.hpp"
#include "game/state/tunes.hpp"

namespace kb::game {

namespace {

using synth::biquad;
using synth::Biquad;
using synth::Filter;
using synth::filterLoop;
using synth::framesOf;
using synth::normalise;
using synth::Rng;
using synth::sine;
using synth::SineTable;

constexpr double kDoorSeconds = 1.2, kThunderSeconds = 3.0, kClickSeconds = 0.1;
constexpr double kEngineSeconds = 2.0, kRainSeconds = 4.0;

// A pneumatic door: a falling hiss of released air, then the thunk of the leaf reaching its stop.
Pcm door(Rng& rng) {
    Pcm p;
    p.samples.assign(framesOf(kDoorSeconds), 0);
    const std::size_t hissEnd = framesOf(0.8), thunk = framesOf(0.78);
    Biquad hp = biquad(Filter::HighPass, 900, 0.7);
    Biquad band;
    for (std::size_t i = 0; i < hissEnd; ++i) {
        if (i % 64 == 0) {  // the hiss falls in pitch as the pressure drops
            const double t = static_cast<double>(i) / hissEnd;
            Biquad next = biquad(Filter::BandPass, 5200 - 3000 * t, 0.9);
            next.x1 = band.x1, next.x2 = band.x2, next.y1 = band.y1, next.y2 = band.y2;
            band = next;
        }
        const double t = static_cast<double>(i) / kSampleRate;
        const double env =
            std::min(1.0, t / 0.02) * std::exp(-t * 2.2) * std::min(1.0, (hissEnd - i) / (0.1 * kSampleRate));
        p.samples[i] = static_cast<float>(env) * hp.run(band.run(rng.noise())) * 1.6f;
    }
    Biquad thud = biquad(Filter::LowPass, 600, 0.8);
    double phase = 0;
    for (std::size_t i = thunk; i < p.samples.size(); ++i) {
        const double t = static_cast<double>(i - thunk) / kSampleRate;
        const double f = 48 + 60 * std::exp(-t * 30);  // a knock that sinks as it dies
        phase += f / kSampleRate;
        const double body = sine()(phase) * std::exp(-t * 14);
        const double click = thud.run(rng.noise()) * std::exp(-t * 90);
        const double fade = std::min(1.0, (p.samples.size() - i) / (0.02 * kSampleRate));
        p.samples[i] += static_cast<float>((0.9 * body + 0.6 * click) * fade);
    }
    normalise(p.samples, 0.8f);
    return p;
}

// A diesel at idle: a 20 Hz half-order rumble under its 40 Hz firing rate with rough harmonics and
// some combustion noise. Every partial is a whole number of hertz, so two seconds loop exactly; the
// mixer's pitch raises it with the bus's speed.
Pcm engine(Rng& rng) {
    Pcm p;
    const std::size_t n = framesOf(kEngineSeconds);
    p.samples.assign(n, 0);
    struct Partial {
        double freq, amp, phase;
    };
    std::vector<Partial> partials;
    for (int k = 1; k <= 28; ++k) {
        double amp = 1.0 / k;
        if (k % 2 == 0) amp *= 2.2;  // the firing harmonics
        if (k == 2) amp *= 1.6;
        amp *= rng.range(0.6, 1.0);
        partials.push_back({20.0 * k, amp, rng.uniform()});
    }
    for (const Partial& pt : partials) {
        const std::uint32_t step = SineTable::toFixed(pt.freq / kSampleRate);
        std::uint32_t ph = SineTable::toFixed(pt.phase);
        const float amp = static_cast<float>(pt.amp);
        for (std::size_t i = 0; i < n; ++i, ph += step) p.samples[i] += amp * sine().at(ph);
    }
    std::vector<float> noise(n);
    for (float& x : noise) x = rng.noise();
    filterLoop(noise, biquad(Filter::LowPass, 300, 0.7));
    for (std::size_t i = 0; i < n; ++i) {
        const double firing = 0.5 + 0.5 * sine()(40.0 * static_cast<double>(i) / kSampleRate);
        p.samples[i] += static_cast<float>(noise[i] * 3.0 * firing * firing);
    }
    normalise(p.samples, 0.7f);
    return p;
}

// Steady rain: broadband noise shaped to a soft hiss, with drops ticking on the roof. Drops near the
// end wrap round to the start, so the loop has no seam.
Pcm rain(Rng& rng) {
    Pcm p;
    const std::size_t n = framesOf(kRainSeconds);
    p.samples.resize(n);
    for (float& x : p.samples) x = rng.noise();
    filterLoop(p.samples, biquad(Filter::HighPass, 350, 0.7));
    filterLoop(p.samples, biquad(Filter::LowPass, 5500, 0.6));
    const int drops = static_cast<int>(kRainSeconds * 45);
    for (int d = 0; d < drops; ++d) {
        const std::size_t at = static_cast<std::size_t>(rng.uniform() * static_cast<double>(n));
        const double f = rng.range(1800, 4200), amp = rng.range(0.15, 0.5);
        const std::size_t len = framesOf(0.012);
        for (std::size_t i = 0; i < len; ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            p.samples[(at + i) % n] += static_cast<float>(amp * sine()(f * t) * std::exp(-t * 400));
        }
    }
    normalise(p.samples, 0.6f);
    return p;
}

// Far thunder: a short crack, then several rolls of low noise that swell and fade out by the end.
Pcm thunder(Rng& rng) {
    Pcm p;
    const std::size_t n = framesOf(kThunderSeconds);
    p.samples.assign(n, 0);
    struct Roll {
        double at, rise, fall, amp;
    };
    std::vector<Roll> rolls{{0.0, 0.01, 0.25, 0.8}};
    for (int r = 0; r < 5; ++r)
        rolls.push_back(
            {rng.range(0.05, 1.6), rng.range(0.08, 0.3), rng.range(0.35, 0.9), rng.range(0.5, 1.0)});
    Biquad low1 = biquad(Filter::LowPass, 160, 0.7), low2 = biquad(Filter::LowPass, 110, 0.7);
    Biquad crack = biquad(Filter::LowPass, 2500, 0.7);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double env = 0;
        for (const Roll& r : rolls) {
            if (t < r.at) continue;
            const double u = t - r.at;
            env += r.amp * std::min(1.0, u / r.rise) * std::exp(-u / r.fall);
        }
        const double tail = std::min(1.0, (kThunderSeconds - t) / 0.8);  // silent at the very end
        const float w = rng.noise();
        const double rumble = low2.run(low1.run(w)) * 6.0;
        const double snap = t < 0.2 ? crack.run(w) * std::exp(-t * 25) * 0.7 : 0.0;
        p.samples[i] = static_cast<float>((rumble * env + snap) * tail * tail);
    }
    normalise(p.samples, 0.9f);
    return p;
}

// A soft button tick.
Pcm click(Rng& rng) {
    Pcm p;
    const std::size_t n = framesOf(kClickSeconds);
    p.samples.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        p.samples[i] = static_cast<float>((sine()(1700 * t) + 0.2 * rng.noise()) * std::exp(-t * 120));
    }
    normalise(p.samples, 0.5f);
    return p;
}

// Each effect draws its noise from a stream of its own name.
SoundMaker named(const char* name, Pcm (*effect)(Rng&)) {
    return [name, effect](std::uint32_t seed) {
        Rng rng(synth::seedFor(name, seed));
        return effect(rng);
    };
}

}  // namespace

void registerGameSounds() {
    registerSynth("door", kDoorSeconds, named("door", door));
    registerSynth("engine", kEngineSeconds, named("engine", engine));
    registerSynth("rain", kRainSeconds, named("rain", rain));
    registerSynth("thunder", kThunderSeconds, named("thunder", thunder));
    registerSynth("click", kClickSeconds, named("click", click));
    for (int i = 0; i < kTuneCount; ++i)
        registerSynth("tune" + std::to_string(i), tuneSeconds(i),
                      [i](std::uint32_t seed) { return playTune(i, seed); });
}

}  // namespace kb::game
