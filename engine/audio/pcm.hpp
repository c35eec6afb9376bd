#pragma once
// Decoded sound as the mixer reads it: interleaved float samples from -1 to 1.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kb {

// The rate every sound is made at and the mixer runs at.
inline constexpr int kSampleRate = 44100;

struct Pcm {
    int rate = kSampleRate;
    int channels = 1;            // 1 or 2
    std::vector<float> samples;  // frames() * channels values, channel by channel within a frame

    std::size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    double seconds() const { return rate > 0 ? static_cast<double>(frames()) / rate : 0; }
};

// Reads a WAV file and converts it to float at kSampleRate, keeping mono or stereo (more channels
// are folded to stereo). Empty with `error` set when the file cannot be read.
std::optional<Pcm> loadWav(const std::filesystem::path& path, std::string& error);

}  // namespace kb
