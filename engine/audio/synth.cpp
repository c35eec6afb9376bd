#include "engine/audio/synth.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <thread>

namespace kb {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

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

std::uint64_t seedFor(std::string_view name, std::uint32_t seed) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a of the name, so each sound has its own noise
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h ^ (static_cast<std::uint64_t>(seed) << 17);
}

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

const SineTable& sine() {
    static const SineTable table;
    return table;
}

// Audio EQ cookbook biquads.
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

enum class Shape { Low, High, Band };

Biquad biquad(Shape shape, double freq, double q) {
    const double w = kTwoPi * freq / kSampleRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    double b0 = 0, b1 = 0, b2 = 0;
    switch (shape) {
        case Shape::Low:
            b0 = b2 = (1 - c) / 2, b1 = 1 - c;
            break;
        case Shape::High:
            b0 = b2 = (1 + c) / 2, b1 = -(1 + c);
            break;
        case Shape::Band:
            b0 = alpha, b1 = 0, b2 = -alpha;
            break;
    }
    const double a0 = 1 + alpha;
    Biquad f;
    f.b0 = static_cast<float>(b0 / a0);
    f.b1 = static_cast<float>(b1 / a0);
    f.b2 = static_cast<float>(b2 / a0);
    f.a1 = static_cast<float>(-2 * c / a0);
    f.a2 = static_cast<float>((1 - alpha) / a0);
    return f;
}

// Filters a loop as if it had been playing for ever: the first pass only settles the filter, so the
// output ends where it begins.
void filterLoop(std::vector<float>& buf, Biquad f) {
    for (float x : buf) f.run(x);
    for (float& x : buf) x = f.run(x);
}

std::size_t framesOf(double seconds) {
    return static_cast<std::size_t>(std::lround(seconds * kSampleRate));
}

void normalise(std::vector<float>& buf, float peak) {
    float m = 0;
    for (float x : buf) m = std::max(m, std::abs(x));
    if (m > 0)
        for (float& x : buf) x *= peak / m;
}

// ---- effects ----

constexpr double kDoorSeconds = 1.2, kThunderSeconds = 3.0, kClickSeconds = 0.1;
constexpr double kEngineSeconds = 2.0, kRainSeconds = 4.0;

// A pneumatic door: a falling hiss of released air, then the thunk of the leaf reaching its stop.
Pcm door(Rng& rng) {
    Pcm p;
    p.samples.assign(framesOf(kDoorSeconds), 0);
    const std::size_t hissEnd = framesOf(0.8), thunk = framesOf(0.78);
    Biquad hp = biquad(Shape::High, 900, 0.7);
    Biquad band;
    for (std::size_t i = 0; i < hissEnd; ++i) {
        if (i % 64 == 0) {  // the hiss falls in pitch as the pressure drops
            const double t = static_cast<double>(i) / hissEnd;
            Biquad next = biquad(Shape::Band, 5200 - 3000 * t, 0.9);
            next.x1 = band.x1, next.x2 = band.x2, next.y1 = band.y1, next.y2 = band.y2;
            band = next;
        }
        const double t = static_cast<double>(i) / kSampleRate;
        const double env =
            std::min(1.0, t / 0.02) * std::exp(-t * 2.2) * std::min(1.0, (hissEnd - i) / (0.1 * kSampleRate));
        p.samples[i] = static_cast<float>(env) * hp.run(band.run(rng.noise())) * 1.6f;
    }
    Biquad thud = biquad(Shape::Low, 600, 0.8);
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
    filterLoop(noise, biquad(Shape::Low, 300, 0.7));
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
    filterLoop(p.samples, biquad(Shape::High, 350, 0.7));
    filterLoop(p.samples, biquad(Shape::Low, 5500, 0.6));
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
    Biquad low1 = biquad(Shape::Low, 160, 0.7), low2 = biquad(Shape::Low, 110, 0.7);
    Biquad crack = biquad(Shape::Low, 2500, 0.7);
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

// ---- tunes ----

enum class Voice { Bell, Pluck, Organ, Marimba, Square, Flute, Strings, Bass, Pad };

const char* voiceName(Voice v) {
    switch (v) {
        case Voice::Bell:
            return "bell";
        case Voice::Pluck:
            return "pluck";
        case Voice::Organ:
            return "organ";
        case Voice::Marimba:
            return "marimba";
        case Voice::Square:
            return "square";
        case Voice::Flute:
            return "flute";
        case Voice::Strings:
            return "strings";
        case Voice::Bass:
            return "bass";
        case Voice::Pad:
            return "pad";
    }
    return "";
}

struct Style {
    int root;
    bool minor;
    int bpm;
    int bars;
    Voice voice;
    std::array<int, 4> chords;  // scale degree of each bar's chord, repeating
    bool pentatonic;            // the melody keeps to five notes of the scale
    int bassPattern;            // 0 half notes, 1 root and fifth on the beats, 2 held
};

// One livery, one tune: each has its own key, tempo and voice.
constexpr std::array<Style, kTuneCount> kStyles{{
    {60, false, 124, 8, Voice::Bell, {0, 4, 5, 3}, false, 0},   // C major, I V vi IV
    {62, true, 96, 4, Voice::Pluck, {0, 6, 5, 6}, false, 1},    // D minor, i VII VI VII
    {65, false, 140, 8, Voice::Organ, {0, 3, 4, 3}, false, 1},  // F major, I IV V IV
    {57, true, 84, 4, Voice::Marimba, {0, 3, 4, 0}, false, 0},  // A minor, i iv v i
    {67, false, 132, 8, Voice::Square, {0, 5, 3, 4}, true, 1},  // G major, I vi IV V
    {63, false, 72, 4, Voice::Flute, {0, 2, 3, 4}, false, 2},   // E flat major, I iii IV V
    {64, true, 100, 4, Voice::Strings, {0, 5, 2, 6}, true, 2},  // E minor, i VI III VII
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

// ---- voices ----

// Adds one note into a loop of n frames; anything that rings past the end wraps to the start.
// One instantiation per voice, so the inner loop carries no choice of voice.
template <Voice voice>
void renderNoteAs(std::vector<float>& out, const TuneNote& note, float gain, Rng& rng) {
    const std::size_t n = out.size();
    const double freq = 440.0 * std::pow(2.0, (note.midi - 69) / 12.0);
    const std::size_t start = framesOf(note.start) % n;
    const double hold = note.length;
    double release = 0.08;
    switch (voice) {
        case Voice::Bell:
            release = 0.5;
            break;
        case Voice::Pluck:
            release = 0.4;
            break;
        case Voice::Marimba:
            release = 0.3;
            break;
        case Voice::Strings:
            release = 0.3;
            break;
        case Voice::Pad:
            release = 0.4;
            break;
        case Voice::Flute:
            release = 0.12;
            break;
        default:
            break;
    }
    const std::size_t len = std::min(framesOf(hold + release), n);
    const double dt = 1.0 / kSampleRate;
    const SineTable& sn = sine();
    const float amp = gain * note.velocity;
    const std::uint32_t inc = SineTable::toFixed(freq * dt);
    // Decays run as products, one multiply a frame: exp(-rate * t).
    auto decay = [dt](double rate) { return static_cast<float>(std::exp(-rate * dt)); };

    std::vector<float> ks;  // the string of a plucked note
    if (voice == Voice::Pluck) {
        ks.resize(std::max<std::size_t>(2, static_cast<std::size_t>(std::lround(kSampleRate / freq))));
        float lp = 0;
        for (float& x : ks) x = lp = 0.5f * lp + 0.5f * rng.noise();
    }
    const double attackSeconds =
        voice == Voice::Strings || voice == Voice::Pad ? 0.12 : (voice == Voice::Flute ? 0.06 : 0.006);
    const std::size_t attack = std::max<std::size_t>(1, framesOf(attackSeconds));
    const std::size_t held = framesOf(hold), fall = std::max<std::size_t>(1, framesOf(release));
    float slow = 1, fast = 1;  // two decaying levels, each voice uses them as it needs
    float slowStep = 1, fastStep = 1;
    switch (voice) {
        case Voice::Bell:
            slowStep = decay(1.6), fastStep = decay(5);
            break;
        case Voice::Marimba:
            slowStep = decay(4), fastStep = decay(22);
            break;
        case Voice::Square:
            fastStep = decay(6);
            break;
        case Voice::Bass:
            fastStep = decay(3);
            break;
        default:
            break;
    }
    const std::uint32_t vibInc = SineTable::toFixed(5.0 * dt), tremInc = SineTable::toFixed(6.0 * dt);
    std::uint32_t ph = 0, ph2 = 0, ph3 = 0, lfo = 0;
    const std::uint32_t incUp = SineTable::toFixed(freq * 1.003 * dt),
                        incDown = SineTable::toFixed(freq * 0.997 * dt);
    // A plain sine by its two-term recurrence, cheaper than the table for the long pad notes.
    const double w = kTwoPi * freq * dt, twoCos = 2 * std::cos(w);
    double y1 = 0, y2 = -std::sin(w);
    std::size_t ki = 0;
    const float attackStep = 1.0f / static_cast<float>(attack), fallStep = 1.0f / static_cast<float>(fall);
    float env = 0;
    for (std::size_t i = 0; i < len; ++i) {
        if (i < attack)
            env = static_cast<float>(i) * attackStep;
        else if (i > held)
            env = std::max(0.0f, env - fallStep);
        else
            env = 1;
        float v = 0;
        switch (voice) {
            case Voice::Bell: {  // electric piano: FM whose brightness dies away
                const float index = 1.4f * fast + 0.15f;
                const float mod = index * sn.at(ph) * (1.0f / static_cast<float>(kTwoPi));
                v = sn.at(ph + static_cast<std::uint32_t>(static_cast<std::int32_t>(mod * 4294967296.0f))) *
                    slow;
                break;
            }
            case Voice::Pluck: {
                const std::size_t j = ki + 1 == ks.size() ? 0 : ki + 1;
                v = 1.6f * ks[ki];
                ks[ki] = 0.4985f * (ks[ki] + ks[j]);
                ki = j;
                break;
            }
            case Voice::Organ:
                v = (sn.at(ph) + 0.5f * sn.at(2 * ph) + 0.3f * sn.at(3 * ph) + 0.15f * sn.at(4 * ph)) * 0.6f *
                    (1 + 0.08f * sn.at(lfo));
                lfo += tremInc;
                break;
            case Voice::Marimba:
                v = sn.at(ph) * slow + 0.35f * sn.at(4 * ph) * fast;
                break;
            case Voice::Square:
                v = (sn.at(ph) + sn.at(3 * ph) / 3 + sn.at(5 * ph) / 5 + sn.at(7 * ph) / 7) * 0.7f *
                    (0.65f + 0.35f * fast);
                break;
            case Voice::Flute: {
                // Vibrato sets in after the attack.
                const float vib = i > attack * 2 ? 0.004f * sn.at(lfo) : 0.0f;
                lfo += vibInc;
                v = sn.at(ph2) + 0.12f * sn.at(2 * ph2) + 0.03f * rng.noise();
                ph2 += static_cast<std::uint32_t>(static_cast<double>(inc) * (1 + vib));
                break;
            }
            case Voice::Strings:
                v = 0.5f * (sn.at(ph2) + 0.45f * sn.at(2 * ph2) + 0.25f * sn.at(3 * ph)) +
                    0.5f * (sn.at(ph3) + 0.45f * sn.at(2 * ph3) + 0.2f * sn.at(4 * ph));
                ph2 += incUp;
                ph3 += incDown;
                break;
            case Voice::Bass:
                v = (sn.at(ph) + 0.35f * sn.at(2 * ph)) * (0.55f + 0.45f * fast);
                break;
            case Voice::Pad: {
                const double y = twoCos * y1 - y2;
                y2 = y1;
                y1 = y;
                v = static_cast<float>(y);
                break;
            }
        }
        ph += inc;
        slow *= slowStep;
        fast *= fastStep;
        std::size_t at = start + i;
        if (at >= n) at -= n;
        out[at] += v * env * amp;
    }
}

void renderNote(std::vector<float>& out, Voice voice, const TuneNote& note, float gain, Rng& rng) {
    switch (voice) {
        case Voice::Bell:
            return renderNoteAs<Voice::Bell>(out, note, gain, rng);
        case Voice::Pluck:
            return renderNoteAs<Voice::Pluck>(out, note, gain, rng);
        case Voice::Organ:
            return renderNoteAs<Voice::Organ>(out, note, gain, rng);
        case Voice::Marimba:
            return renderNoteAs<Voice::Marimba>(out, note, gain, rng);
        case Voice::Square:
            return renderNoteAs<Voice::Square>(out, note, gain, rng);
        case Voice::Flute:
            return renderNoteAs<Voice::Flute>(out, note, gain, rng);
        case Voice::Strings:
            return renderNoteAs<Voice::Strings>(out, note, gain, rng);
        case Voice::Bass:
            return renderNoteAs<Voice::Bass>(out, note, gain, rng);
        case Voice::Pad:
            return renderNoteAs<Voice::Pad>(out, note, gain, rng);
    }
}

const Style& styleOf(int index) {
    if (index < 0 || index >= kTuneCount) throw std::invalid_argument("no tune " + std::to_string(index));
    return kStyles[static_cast<std::size_t>(index)];
}

Pcm tune(int index, std::uint32_t seed) {
    const Style& s = styleOf(index);
    const Tune t = tuneScore(index, seed);
    Rng rng(seedFor("tune-voice", seed) + static_cast<std::uint64_t>(index));
    Pcm p;
    p.samples.assign(framesOf(t.seconds), 0);
    for (const TuneNote& n : t.chords) renderNote(p.samples, Voice::Pad, n, 0.12f, rng);
    for (const TuneNote& n : t.bass) renderNote(p.samples, Voice::Bass, n, 0.35f, rng);
    for (const TuneNote& n : t.melody) renderNote(p.samples, s.voice, n, 0.5f, rng);
    normalise(p.samples, 0.7f);
    return p;
}

int tuneIndex(std::string_view name) {
    if (name.size() == 5 && name.substr(0, 4) == "tune" && name[4] >= '0' && name[4] < '0' + kTuneCount)
        return name[4] - '0';
    return -1;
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
    t.instrument = voiceName(s.voice);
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

const std::vector<std::string>& synthNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v{"door", "engine", "rain", "thunder", "click"};
        for (int i = 0; i < kTuneCount; ++i) v.push_back("tune" + std::to_string(i));
        return v;
    }();
    return names;
}

bool synthExists(std::string_view name) {
    const auto& names = synthNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

double synthSeconds(std::string_view name) {
    if (int i = tuneIndex(name); i >= 0)
        return static_cast<double>(framesOf(tuneLength(kStyles[static_cast<std::size_t>(i)]))) / kSampleRate;
    if (name == "door") return kDoorSeconds;
    if (name == "engine") return kEngineSeconds;
    if (name == "rain") return kRainSeconds;
    if (name == "thunder") return kThunderSeconds;
    if (name == "click") return kClickSeconds;
    return 0;
}

Pcm synthesize(std::string_view name, std::uint32_t seed) {
    if (int i = tuneIndex(name); i >= 0) return tune(i, seed);
    Rng rng(seedFor(name, seed));
    if (name == "door") return door(rng);
    if (name == "engine") return engine(rng);
    if (name == "rain") return rain(rng);
    if (name == "thunder") return thunder(rng);
    if (name == "click") return click(rng);
    throw std::invalid_argument("no synthesised sound \"" + std::string(name) + "\"");
}

namespace {
std::mutex madeMutex;
std::map<std::string, std::shared_ptr<const Pcm>, std::less<>> made;
}  // namespace

std::shared_ptr<const Pcm> sharedSynth(std::string_view name) {
    if (!synthExists(name)) return nullptr;
    {
        std::lock_guard lock(madeMutex);
        if (auto it = made.find(name); it != made.end()) return it->second;
    }
    // Made outside the lock, so sounds can be made side by side; if two threads race for one, the
    // first to finish is kept (both made the same samples).
    auto pcm = std::make_shared<const Pcm>(synthesize(name));
    std::lock_guard lock(madeMutex);
    return made.emplace(std::string(name), std::move(pcm)).first->second;
}

std::vector<Pcm> synthesizeMany(const std::vector<std::string>& names, std::uint32_t seed) {
    for (const std::string& n : names)
        if (!synthExists(n)) throw std::invalid_argument("no synthesised sound \"" + n + "\"");
    std::vector<Pcm> out(names.size());
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < names.size(); ++i)
        workers.emplace_back([&out, &names, i, seed] { out[i] = synthesize(names[i], seed); });
    for (std::thread& t : workers) t.join();
    return out;
}

void prepareSynths(const std::vector<std::string>& names) {
    std::vector<std::string> todo;
    {
        std::lock_guard lock(madeMutex);
        for (const std::string& n : names)
            if (synthExists(n) && !made.contains(n) && std::find(todo.begin(), todo.end(), n) == todo.end())
                todo.push_back(n);
    }
    std::vector<Pcm> pcms = synthesizeMany(todo);
    std::lock_guard lock(madeMutex);
    for (std::size_t i = 0; i < todo.size(); ++i)
        made.emplace(todo[i], std::make_shared<const Pcm>(std::move(pcms[i])));
}

}  // namespace kb
