/*
 * Keeps each phase's seconds in a ring of kFrames slots, with one frame counter for all rows, so a
 * slot means the same frame in each.
 */
#include "engine/core/frame_times.hpp"

#include <algorithm>

namespace kb {

void FrameTimes::beginFrame() {
    ++frames_;
    const std::size_t slot = (frames_ - 1) % kFrames;
    // Clearing matters because add() accumulates: frame 121 reuses slot 120 % 120 = 0.
    for (Row& r : rows_) r.seconds[slot] = 0;
}

void FrameTimes::add(std::string_view phase, double seconds) {
    if (frames_ == 0) beginFrame();
    const std::size_t slot = (frames_ - 1) % kFrames;
    for (Row& r : rows_)
        if (r.name == phase) {
            r.seconds[slot] += seconds;
            return;
        }
    rows_.push_back(Row{std::string(phase), {}});
    rows_.back().seconds[slot] = seconds;
}

std::vector<FrameTimes::Phase> FrameTimes::summary() const {
    std::vector<Phase> out;
    const std::size_t n = frames();
    if (n == 0) return out;
    const std::size_t last = (frames_ - 1) % kFrames;
    for (const Row& r : rows_) {
        Phase p{r.name};
        double sum = 0;
        // Before the ring wraps, slots 0 to n-1 are the frames begun; frames without this phase
        // count as zero in the mean.
        for (std::size_t i = 0; i < n; ++i) {
            sum += r.seconds[i];
            p.maxMs = std::max(p.maxMs, r.seconds[i] * 1000);
        }
        p.meanMs = sum * 1000 / static_cast<double>(n);
        p.lastMs = r.seconds[last] * 1000;
        out.push_back(std::move(p));
    }
    return out;
}

}  // namespace kb
