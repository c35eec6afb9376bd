#pragma once
// How long each phase of the last frames took (input, physics, update, ..., render steps), for
// `print frame` and the benchmarks. Timing reads the wall clock only: it never changes a run.
#include <array>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kb {

class FrameTimes {
public:
    static constexpr std::size_t kFrames = 120;  // the window the summary covers

    // Starts the next frame's row.
    void beginFrame();
    // Adds `seconds` to this frame's `phase`; a phase seen for the first time joins the list.
    void add(std::string_view phase, double seconds);

    struct Phase {
        std::string name;
        double meanMs = 0, maxMs = 0, lastMs = 0;  // over the frames counted
    };
    // Every phase in the order it was first seen, over the last frames (at most kFrames).
    std::vector<Phase> summary() const;
    std::size_t frames() const { return frames_ < kFrames ? frames_ : kFrames; }

    // Times a block: adds the time from its construction to its end to `phase`.
    class Scope {
    public:
        Scope(FrameTimes& t, std::string_view phase) : times_(t), phase_(phase) {}
        ~Scope() {
            times_.add(phase_,
                       std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count());
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        FrameTimes& times_;
        std::string_view phase_;
        std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    };

private:
    struct Row {
        std::string name;
        std::array<double, kFrames> seconds{};
    };
    std::vector<Row> rows_;
    std::size_t frames_ = 0;  // frames begun
};

}  // namespace kb
