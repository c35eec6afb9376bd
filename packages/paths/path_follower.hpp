#pragma once
// Walks its object along a preset path, point after point, at a steady speed in scaled game time,
// facing where it walks. It starts when it is enabled (scenes leave it disabled until a script sends
// the walker off) and stops at the last point.
#include <vector>

#include "engine/core/meta.hpp"
#include "engine/core/shown_state.hpp"

namespace kb {

class PathFollower : public Behaviour, public Inspectable {
public:
    static void describe(Describer<PathFollower>& d);

    // The path, as objects (usually the children of a path object); their world positions count.
    std::vector<ObjectRef> points;
    float speed = 1.5f;  // metres per second

    void update() override;
    // The point walked to next; points.size() once done.
    std::size_t index() const { return index_; }
    bool done() const { return done_; }
    nlohmann::json state() const override;  // {"index", "done", "speed"}

private:
    std::size_t index_ = 0;
    bool done_ = false;
};

// Registers PathFollower under its scene name; safe to call more than once.
void registerPathTypes();

}  // namespace kb
