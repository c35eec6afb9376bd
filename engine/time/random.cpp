/*
 * Both overloads draw from one shared generator with a fixed starting seed, so unseeded runs
 * repeat their draws.
 */
#include "engine/time/random.hpp"

namespace kb {

std::mt19937_64& Random::engine() {
    static std::mt19937_64 e{0x6b65726273696465ULL};
    return e;
}

float Random::range(float lo, float hi) {
    if (hi < lo) std::swap(lo, hi);
    // 24 random bits over 2^24 - 1 steps reach both ends exactly.
    std::uint64_t bits = engine()() >> 40;
    float t = static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
    return lo + (hi - lo) * t;
}

int Random::range(int lo, int hi) {
    // An empty or reversed range consumes no draw; range(0, 3) goes on to pick from 0 to 2.
    if (hi <= lo) return lo;
    std::uniform_int_distribution<int> d(lo, hi - 1);
    return d(engine());
}

}  // namespace kb
