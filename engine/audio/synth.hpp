#pragma once
// The game's sounds, made at start instead of shipped as files: the bus door, the engine hum, rain,
// thunder, a button click and seven menu tunes, one per livery. Every sound is mono float PCM at
// kSampleRate and depends only on its name and seed, so two runs hear exactly the same.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/pcm.hpp"

namespace kb {

inline constexpr std::uint32_t kSynthSeed = 0x6b65726b;  // the seed the game's sounds are made with
inline constexpr int kTuneCount = 7;                     // "tune0" ... "tune6"

// Every name synthesize() knows, in a fixed order.
const std::vector<std::string>& synthNames();
bool synthExists(std::string_view name);
// The length of the named sound in seconds without making it; 0 for an unknown name. For a looping
// sound ("engine", "rain", the tunes) this is the length of one loop.
double synthSeconds(std::string_view name);
// Makes the named sound. The looping ones end where they begin, so they wrap without a click.
// Throws std::invalid_argument for an unknown name.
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

// What a menu tune plays, for the tune's own rendering and for checking one tune against another.
struct TuneNote {
    int midi = 0;        // note number, 60 is middle C
    double start = 0;    // seconds from the loop's start
    double length = 0;   // seconds
    float velocity = 1;  // 0 to 1
};
struct Tune {
    int root = 60;  // the key's tonic as a note number
    bool minor = false;
    int bpm = 120;
    int bars = 4;
    std::string instrument;  // the melody's voice
    double seconds = 0;      // one loop
    std::vector<TuneNote> melody, bass, chords;
};
// Tune `index` (0 to kTuneCount - 1) as written for the given seed.
Tune tuneScore(int index, std::uint32_t seed = kSynthSeed);

}  // namespace kb
