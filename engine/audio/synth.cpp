/*
 * Builds mono sounds from arithmetic: filter coefficients, loop filtering, loudness scaling and a
 * renderer that adds notes into a buffer treated as a ring. mixScore() sizes the buffer, sends the
 * notes through renderNote() one after another and scales the sum last. renderNote() picks the
 * instantiation of renderNoteAs() for the instrument, which shapes a waveform with an envelope and
 * adds it to what is already there. The notes share one Rng, so their order decides which random
 * values a plucked string or a flute gets.
 */
#include "engine/audio/synth.hpp"

#include <algorithm>

namespace kb::synth {

// The seed is moved up 17 bits and mixed in by exclusive or, so for one name two different seeds
// cannot give the same result.
std::uint64_t seedFor(std::string_view name, std::uint32_t seed) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a of the name
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h ^ (static_cast<std::uint64_t>(seed) << 17);
}

const SineTable& sine() {
    // A local static is built once even when several threads arrive together, as sound makers may.
    static const SineTable table;
    return table;
}

Biquad biquad(Filter shape, double freq, double q) {
    // w is the angle a wave at `freq` turns in one sample; alpha sets the width from q, which must
    // not be 0.
    const double w = kTwoPi * freq / kSampleRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    double b0 = 0, b1 = 0, b2 = 0;
    switch (shape) {
        case Filter::LowPass:
            b0 = b2 = (1 - c) / 2, b1 = 1 - c;
            break;
        case Filter::HighPass:
            b0 = b2 = (1 + c) / 2, b1 = -(1 + c);
            break;
        case Filter::BandPass:
            b0 = alpha, b1 = 0, b2 = -alpha;
            break;
    }
    // run() has no a0 term, so the other coefficients are divided by it here.
    const double a0 = 1 + alpha;
    Biquad f;
    f.b0 = static_cast<float>(b0 / a0);
    f.b1 = static_cast<float>(b1 / a0);
    f.b2 = static_cast<float>(b2 / a0);
    f.a1 = static_cast<float>(-2 * c / a0);
    f.a2 = static_cast<float>((1 - alpha) / a0);
    return f;
}

// `f` is a copy: its state carries from the first pass into the second, while the caller's filter
// stays as it was.
void filterLoop(std::vector<float>& buf, Biquad f) {
    for (float x : buf) f.run(x);
    for (float& x : buf) x = f.run(x);
}

void normalise(std::vector<float>& buf, float peak) {
    float m = 0;
    for (float x : buf) m = std::max(m, std::abs(x));
    // Silence is skipped because it would divide by zero. Quiet sounds are raised as well as loud
    // ones lowered: a loudest sample of -0.5 with a peak of 0.8 scales everything by 1.6.
    if (m > 0)
        for (float& x : buf) x *= peak / m;
}

// ---- instruments ----

const char* instrumentName(Instrument v) {
    switch (v) {
        case Instrument::Bell:
            return "bell";
        case Instrument::Pluck:
            return "pluck";
        case Instrument::Organ:
            return "organ";
        case Instrument::Marimba:
            return "marimba";
        case Instrument::Square:
            return "square";
        case Instrument::Flute:
            return "flute";
        case Instrument::Strings:
            return "strings";
        case Instrument::Bass:
            return "bass";
        case Instrument::Pad:
            return "pad";
    }
    return "";
}

namespace {

// Adds one note into a loop of n frames; anything that rings past the end wraps to the start.
// One instantiation per instrument, so the inner loop carries no choice of instrument.
template <Instrument voice>
void renderNoteAs(std::vector<float>& out, const Note& note, float gain, Rng& rng) {
    const std::size_t n = out.size();
    // Twelve notes double the frequency: note 69 gives 440 Hz, note 81 gives 880 and note 57 gives
    // 220.
    const double freq = 440.0 * std::pow(2.0, (note.midi - 69) / 12.0);
    // A start past the end folds back: in a loop of 44100 frames, 1.5 seconds is frame 66150 and
    // lands on 22050. n must not be 0, which renderNote() sees to.
    const std::size_t start = framesOf(note.start) % n;
    const double hold = note.length;
    double release = 0.08;
    switch (voice) {
        case Instrument::Bell:
            release = 0.5;
            break;
        case Instrument::Pluck:
            release = 0.4;
            break;
        case Instrument::Marimba:
            release = 0.3;
            break;
        case Instrument::Strings:
            release = 0.3;
            break;
        case Instrument::Pad:
            release = 0.4;
            break;
        case Instrument::Flute:
            release = 0.12;
            break;
        default:
            break;
    }
    // At most one turn of the loop, so start + i stays under 2n and the single subtraction further
    // down is enough to wrap it.
    const std::size_t len = std::min(framesOf(hold + release), n);
    const double dt = 1.0 / kSampleRate;
    const SineTable& sn = sine();
    const float amp = gain * note.velocity;
    const std::uint32_t inc = SineTable::toFixed(freq * dt);
    // Decays run as products, one multiply a frame: exp(-rate * t).
    auto decay = [dt](double rate) { return static_cast<float>(std::exp(-rate * dt)); };

    std::vector<float> ks;  // the string of a plucked note
    if (voice == Instrument::Pluck) {
        // The string holds one period, so its length sets the pitch: 440 Hz gives 100 samples.
        ks.resize(std::max<std::size_t>(2, static_cast<std::size_t>(std::lround(kSampleRate / freq))));
        float lp = 0;
        for (float& x : ks) x = lp = 0.5f * lp + 0.5f * rng.noise();
    }
    const double attackSeconds = voice == Instrument::Strings || voice == Instrument::Pad
                                     ? 0.12
                                     : (voice == Instrument::Flute ? 0.06 : 0.006);
    // At least one frame, here and for the fall, since the envelope steps divide by these counts.
    const std::size_t attack = std::max<std::size_t>(1, framesOf(attackSeconds));
    const std::size_t held = framesOf(hold), fall = std::max<std::size_t>(1, framesOf(release));
    float slow = 1, fast = 1;  // two decaying levels, each voice uses them as it needs
    float slowStep = 1, fastStep = 1;
    switch (voice) {
        case Instrument::Bell:
            // A rate r brings a level down to about 37% after 1/r seconds: 0.625 seconds for the
            // bell's slow level, 0.2 for its fast one.
            slowStep = decay(1.6), fastStep = decay(5);
            break;
        case Instrument::Marimba:
            slowStep = decay(4), fastStep = decay(22);
            break;
        case Instrument::Square:
            fastStep = decay(6);
            break;
        case Instrument::Bass:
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
    // These are sin(0) and sin(-w), so the first value out is sin(w). They are doubles because
    // each value feeds the next, and rounding errors would build up.
    double y1 = 0, y2 = -std::sin(w);
    std::size_t ki = 0;
    const float attackStep = 1.0f / static_cast<float>(attack), fallStep = 1.0f / static_cast<float>(fall);
    float env = 0;
    for (std::size_t i = 0; i < len; ++i) {
        // The release steps down from the level of the frame before and stops at 0, as a negative
        // level would make the wave grow again upside down.
        if (i < attack)
            env = static_cast<float>(i) * attackStep;
        else if (i > held)
            env = std::max(0.0f, env - fallStep);
        else
            env = 1;
        float v = 0;
        switch (voice) {
            case Instrument::Bell: {  // electric piano: FM whose brightness dies away
                const float index = 1.4f * fast + 0.15f;
                const float mod = index * sn.at(ph) * (1.0f / static_cast<float>(kTwoPi));
                // mod is in cycles and can be negative, so it goes through a signed integer:
                // converting a negative float straight to unsigned is undefined. With index at
                // most 1.55 it stays under a quarter cycle, well inside the signed range.
                v = sn.at(ph + static_cast<std::uint32_t>(static_cast<std::int32_t>(mod * 4294967296.0f))) *
                    slow;
                break;
            }
            case Instrument::Pluck: {
                const std::size_t j = ki + 1 == ks.size() ? 0 : ki + 1;
                v = 1.6f * ks[ki];
                // Averaging neighbours dulls the string as it rings, and 0.4985 in place of 0.5
                // takes off a further 0.3% each time round.
                ks[ki] = 0.4985f * (ks[ki] + ks[j]);
                ki = j;
                break;
            }
            case Instrument::Organ:
                v = (sn.at(ph) + 0.5f * sn.at(2 * ph) + 0.3f * sn.at(3 * ph) + 0.15f * sn.at(4 * ph)) * 0.6f *
                    (1 + 0.08f * sn.at(lfo));
                lfo += tremInc;
                break;
            case Instrument::Marimba:
                v = sn.at(ph) * slow + 0.35f * sn.at(4 * ph) * fast;
                break;
            case Instrument::Square:
                v = (sn.at(ph) + sn.at(3 * ph) / 3 + sn.at(5 * ph) / 5 + sn.at(7 * ph) / 7) * 0.7f *
                    (0.65f + 0.35f * fast);
                break;
            case Instrument::Flute: {
                // Vibrato sets in after the attack.
                const float vib = i > attack * 2 ? 0.004f * sn.at(lfo) : 0.0f;
                lfo += vibInc;
                v = sn.at(ph2) + 0.12f * sn.at(2 * ph2) + 0.03f * rng.noise();
                // Vibrato changes the step and not the phase itself, so the pitch bends without a
                // jump in the wave.
                ph2 += static_cast<std::uint32_t>(static_cast<double>(inc) * (1 + vib));
                break;
            }
            case Instrument::Strings:
                // Two waves tuned 0.3% above and below the note beat slowly against each other: at
                // 440 Hz they are 2.64 Hz apart.
                v = 0.5f * (sn.at(ph2) + 0.45f * sn.at(2 * ph2) + 0.25f * sn.at(3 * ph)) +
                    0.5f * (sn.at(ph3) + 0.45f * sn.at(2 * ph3) + 0.2f * sn.at(4 * ph));
                ph2 += incUp;
                ph3 += incDown;
                break;
            case Instrument::Bass:
                v = (sn.at(ph) + 0.35f * sn.at(2 * ph)) * (0.55f + 0.45f * fast);
                break;
            case Instrument::Pad: {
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

}  // namespace

void renderNote(std::vector<float>& out, Instrument voice, const Note& note, float gain, Rng& rng) {
    if (out.empty()) return;
    switch (voice) {
        case Instrument::Bell:
            return renderNoteAs<Instrument::Bell>(out, note, gain, rng);
        case Instrument::Pluck:
            return renderNoteAs<Instrument::Pluck>(out, note, gain, rng);
        case Instrument::Organ:
            return renderNoteAs<Instrument::Organ>(out, note, gain, rng);
        case Instrument::Marimba:
            return renderNoteAs<Instrument::Marimba>(out, note, gain, rng);
        case Instrument::Square:
            return renderNoteAs<Instrument::Square>(out, note, gain, rng);
        case Instrument::Flute:
            return renderNoteAs<Instrument::Flute>(out, note, gain, rng);
        case Instrument::Strings:
            return renderNoteAs<Instrument::Strings>(out, note, gain, rng);
        case Instrument::Bass:
            return renderNoteAs<Instrument::Bass>(out, note, gain, rng);
        case Instrument::Pad:
            return renderNoteAs<Instrument::Pad>(out, note, gain, rng);
    }
}

Pcm mixScore(double seconds, std::span<const Part> parts, float peak, Rng& rng) {
    Pcm p;
    p.samples.assign(framesOf(seconds), 0);
    for (const Part& part : parts)
        for (const Note& n : part.notes) renderNote(p.samples, part.instrument, n, part.gain, rng);
    // Scaling comes after all notes are summed, so part gains matter only relative to each other:
    // doubling every one leaves the result equally loud.
    normalise(p.samples, peak);
    return p;
}

}  // namespace kb::synth
