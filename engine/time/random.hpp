#pragma once
// Seedable uniform random numbers for the game's scripts.
#include <cstdint>
#include <random>

namespace kb {

class Random {
public:
    static void seed(std::uint64_t s) { engine().seed(s); }
    // A float in [lo, hi], both ends included.
    static float range(float lo, float hi);
    // An integer in [lo, hi): the upper end is excluded, as scripts count array indexes.
    static int range(int lo, int hi);

private:
    static std::mt19937_64& engine();
};

}  // namespace kb
