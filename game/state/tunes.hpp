#pragma once
// The seven menu tunes, one per livery, each in its own key, tempo and instrument. A tune is written
// afresh from its seed (a melody over a chord loop, a bass line) and played as a loop.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/named_sounds.hpp"
#include "engine/audio/synth.hpp"

namespace kb::game {

inline constexpr int kTuneCount = 7;  // "tune0" ... "tune6"

// What a tune plays, for its rendering and for checking one tune against another.
struct Tune {
    int root = 60;  // the key's tonic as a note number
    bool minor = false;
    int bpm = 120;
    int bars = 4;
    std::string instrument;  // the melody's instrument
    double seconds = 0;      // one loop
    std::vector<synth::Note> melody, bass, chords;
};

// Tune `index` (0 to kTuneCount - 1) as written for the given seed; throws std::invalid_argument
// for another index.
Tune tuneScore(int index, std::uint32_t seed = kSynthSeed);
// The length of one loop of tune `index` in seconds, without writing it.
double tuneSeconds(int index);
// Tune `index` played: pads, bass and melody, ending where it begins.
Pcm playTune(int index, std::uint32_t seed);

}  // namespace kb::game
