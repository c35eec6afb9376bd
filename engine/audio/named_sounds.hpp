#pragma once
// Sounds made at start instead of shipped as files, known by name: the game registers a maker and
// the length of each of its sounds, and clips that name one ({"synth": "chime"}) are made from it.
// A maker depends only on its seed, so two runs hear exactly the same.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/pcm.hpp"

namespace kb {

inline constexpr std::uint32_t kSynthSeed = 0x6b65726b;  // the seed shared sounds are made with

// Makes a sound, mono at kSampleRate, from a seed; a looping sound ends where it begins, so it
// wraps without a click. Called from any thread, so it must keep no state of its own.
using SoundMaker = std::function<Pcm(std::uint32_t seed)>;

// Makes `name` known with its length in seconds (for a looping sound, one loop), without making it.
// Registered once at start, before the assets load; a name already known keeps its first maker and
// this returns false.
bool registerSynth(std::string name, double seconds, SoundMaker make);

// Every registered name, in the order of registration.
std::vector<std::string> synthNames();
bool synthExists(std::string_view name);
// The length of the named sound in seconds without making it; 0 for an unknown name.
double synthSeconds(std::string_view name);
// Makes the named sound. Throws std::invalid_argument for an unknown name.
Pcm synthesize(std::string_view name, std::uint32_t seed = kSynthSeed);
// The named sound made once with kSynthSeed and shared from then on; safe from any thread. Null for
// an unknown name.
std::shared_ptr<const Pcm> sharedSynth(std::string_view name);
// Makes the named sounds side by side, one thread each; throws std::invalid_argument for an unknown
// name.
std::vector<Pcm> synthesizeMany(const std::vector<std::string>& names, std::uint32_t seed = kSynthSeed);
// Makes the named sounds for sharedSynth() that are not made yet, side by side, and returns when all
// are; unknown names are passed over. The windowed game calls this once at start.
void prepareSynths(const std::vector<std::string>& names);

}  // namespace kb
