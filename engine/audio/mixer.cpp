#include "engine/audio/mixer.hpp"

#include <algorithm>
#include <cmath>

namespace kb {

Mixer::Mixer(int rate, int channels)
    : rate_(rate > 0 ? rate : kSampleRate), channels_(channels == 1 ? 1 : 2) {}

void Mixer::post(std::vector<Voice> voices, std::vector<Shot> shots) {
    std::lock_guard lock(mutex_);
    if (!fresh_) {
        // What was here is the audio thread's previous snapshot: it is freed here, on the main thread.
        pending_.voices = std::move(voices);
        pending_.shots = std::move(shots);
        fresh_ = true;
        return;
    }
    // The audio thread has not taken the last post: the new state replaces it, and its one-shots
    // still get their turn.
    pending_.voices = std::move(voices);
    for (Shot& s : shots) pending_.shots.push_back(std::move(s));
}

void Mixer::takeSnapshot() {
    // Never wait for the main thread here; a busy lock just means the next buffer takes it.
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock() || !fresh_) return;
    std::swap(active_, pending_);
    fresh_ = false;
    lock.unlock();

    // Carry each source's place over by its serial; new serials start at the clip's beginning.
    std::size_t n = 0;
    for (const Voice& v : active_.voices) {
        if (n == kMaxVoices) break;
        Cursor c{v.serial, 0, false};
        for (std::size_t i = 0; i < cursorCount_; ++i)
            if (cursors_[i].serial == v.serial) c = cursors_[i];
        spare_[n++] = c;
    }
    std::swap(cursors_, spare_);
    cursorCount_ = n;

    for (Shot& s : active_.shots) {
        if (!s.pcm || s.pcm->frames() == 0) continue;
        if (ringingCount_ == kMaxShots) {  // drop the oldest
            std::move(ringing_.begin() + 1, ringing_.end(), ringing_.begin());
            --ringingCount_;
        }
        ringing_[ringingCount_++] = Ringing{s.pcm, s.gain, s.pitch, 0};
    }
}

bool Mixer::render(const Pcm& pcm, float gain, float pitch, bool loop, double& pos, float* out,
                   std::size_t frames) const {
    const std::size_t length = pcm.frames();
    if (length == 0) return false;
    const double step = std::max(0.01f, pitch) * pcm.rate / rate_;
    const double end = static_cast<double>(length);
    const float* s = pcm.samples.data();
    const int in = pcm.channels;
    for (std::size_t f = 0; f < frames; ++f) {
        if (pos >= end) {
            if (!loop) return false;
            pos = std::fmod(pos, end);
        }
        // Linear interpolation towards the next frame (the first again when looping).
        const std::size_t i = static_cast<std::size_t>(pos);
        const float frac = static_cast<float>(pos - static_cast<double>(i));
        std::size_t j = i + 1;
        if (j >= length) j = loop ? 0 : i;
        float left = s[i * in] + (s[j * in] - s[i * in]) * frac;
        float right = left;
        if (in == 2) right = s[i * 2 + 1] + (s[j * 2 + 1] - s[i * 2 + 1]) * frac;
        if (channels_ == 2) {
            out[f * 2] += left * gain;
            out[f * 2 + 1] += right * gain;
        } else {
            out[f] += 0.5f * (left + right) * gain;
        }
        pos += step;
    }
    if (!loop && pos >= end) return false;
    return true;
}

void Mixer::mix(float* out, std::size_t frames) {
    takeSnapshot();
    std::fill(out, out + frames * static_cast<std::size_t>(channels_), 0.0f);
    for (std::size_t i = 0; i < cursorCount_; ++i) {
        Cursor& c = cursors_[i];
        const Voice& v = active_.voices[i];
        if (c.done || !v.pcm || v.gain <= 0) {
            // A silent source still moves on through its clip, so unmuting it later is in step.
            if (!c.done && v.pcm && v.pcm->frames() > 0) {
                c.pos += static_cast<double>(frames) * std::max(0.01f, v.pitch) * v.pcm->rate / rate_;
                if (c.pos >= static_cast<double>(v.pcm->frames())) {
                    if (v.loop)
                        c.pos = std::fmod(c.pos, static_cast<double>(v.pcm->frames()));
                    else
                        c.done = true;
                }
            }
            continue;
        }
        c.done = !render(*v.pcm, v.gain, v.pitch, v.loop, c.pos, out, frames);
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < ringingCount_; ++i) {
        Ringing& r = ringing_[i];
        if (render(*r.pcm, r.gain, r.pitch, false, r.pos, out, frames)) {
            if (kept != i) ringing_[kept] = std::move(r);
            ++kept;
        }
    }
    for (std::size_t i = kept; i < ringingCount_; ++i) ringing_[i] = Ringing{};
    ringingCount_ = kept;
    // Sources that add up past full scale are clipped rather than wrapped round.
    for (std::size_t i = 0, n = frames * static_cast<std::size_t>(channels_); i < n; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

std::size_t Mixer::sounding() const {
    std::size_t n = ringingCount_;
    for (std::size_t i = 0; i < cursorCount_; ++i)
        if (!cursors_[i].done && active_.voices[i].pcm) ++n;
    return n;
}

}  // namespace kb
