/*
 * Reads a WAV file through SDL and converts it in place to float samples at kSampleRate, handing
 * the result back as a Pcm.
 */
#include "engine/audio/pcm.hpp"

#include <SDL.h>

#include <cstring>

namespace kb {

std::optional<Pcm> loadWav(const std::filesystem::path& path, std::string& error) {
    SDL_AudioSpec format;
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.string().c_str(), &format, &data, &length)) {
        error = SDL_GetError();
        return std::nullopt;
    }
    const int channels = format.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, AUDIO_F32SYS,
                          static_cast<Uint8>(channels), kSampleRate) < 0) {
        error = SDL_GetError();
        SDL_FreeWAV(data);
        return std::nullopt;
    }
    // SDL converts in place and may need len_mult times the input's room while it works, so the
    // buffer is sized for that and not for the file's length.
    std::vector<Uint8> buffer(static_cast<std::size_t>(length) * static_cast<std::size_t>(cvt.len_mult));
    if (length > 0) std::memcpy(buffer.data(), data, length);
    SDL_FreeWAV(data);
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        error = SDL_GetError();
        return std::nullopt;
    }
    const std::size_t bytes = cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : length;
    Pcm pcm;
    pcm.channels = channels;
    // Dividing and multiplying by the channels drops a partial last frame: 20 stereo bytes are 5
    // floats, which make 2 frames, so 4 samples are kept.
    pcm.samples.resize(bytes / sizeof(float) / static_cast<std::size_t>(channels) *
                       static_cast<std::size_t>(channels));
    if (!pcm.samples.empty())
        std::memcpy(pcm.samples.data(), buffer.data(), pcm.samples.size() * sizeof(float));
    return pcm;
}

}  // namespace kb
