// The frame runs the engine's systems by their phase, whatever order they were made in, and in the
// order docs/frame-order.md gives.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/anim_system.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/threaded_system.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/render/render_system.hpp"
#include "engine/ui/ui_system.hpp"

namespace kb {
namespace {

// The page names the base class, and a dynamic_cast to ThreadedSystem accepts this one as that
// row's system.
struct Services : ThreadedSystem {
    using ThreadedSystem::ThreadedSystem;
};

// The table of docs/frame-order.md's "Systems by phase": phase and system class, row by row.
std::vector<std::pair<std::string, std::string>> documentedPhases() {
    std::ifstream in(std::string(KERBSIDE_SOURCE_DIR) + "/docs/frame-order.md");
    // An ASSERT cannot be used in a function that returns a value. If the page is missing, no rows
    // come back and the caller's check of the count stops the test.
    EXPECT_TRUE(in) << "docs/frame-order.md is missing";
    std::vector<std::pair<std::string, std::string>> rows;
    std::string line;
    bool inTable = false;
    while (std::getline(in, line)) {
        // rfind with position 0 can match only at the start of the line, so this tests a prefix.
        // Tables ahead of the one headed "Phase" are passed over.
        if (line.rfind("| Phase |", 0) == 0) {
            inTable = true;
            continue;
        }
        if (!inTable) continue;
        // The first line that is not a row ends the table, so later tables on the page are not
        // read.
        if (line.empty() || line[0] != '|') break;
        if (line.rfind("|---", 0) == 0) continue;
        std::vector<std::string> cells;
        // The leading bar is dropped, or the first cell would be empty. A row "| a | `B` | c |"
        // gives the cells a, B and c.
        std::stringstream row(line.substr(1));
        for (std::string cell; std::getline(row, cell, '|');) {
            // Strips spaces and backquotes from both ends. In a blank cell nothing is found, so
            // this erases it all; the next line then erases from npos + 1, which wraps to 0, and
            // that is valid on an empty string.
            cell.erase(0, cell.find_first_not_of(" `"));
            cell.erase(cell.find_last_not_of(" `") + 1);
            cells.push_back(cell);
        }
        if (cells.size() >= 2) rows.emplace_back(cells[0], cells[1]);
    }
    return rows;
}

TEST(FrameOrder, SystemsRunByPhaseAsTheFrameOrderPageSaysWhateverOrderTheyWereMadeIn) {
    const auto rows = documentedPhases();
    ASSERT_EQ(rows.size(), 6u) << "the page's table of phases";
    // Each system class of the page, and how to tell it.
    const std::vector<std::pair<std::string, std::function<bool(System*)>>> classes = {
        {"UiSystem", [](System* s) { return dynamic_cast<UiSystem*>(s) != nullptr; }},
        {"ThreadedSystem", [](System* s) { return dynamic_cast<ThreadedSystem*>(s) != nullptr; }},
        {"PhysicsSystem", [](System* s) { return dynamic_cast<PhysicsSystem*>(s) != nullptr; }},
        {"AnimSystem", [](System* s) { return dynamic_cast<AnimSystem*>(s) != nullptr; }},
        {"AudioSystem", [](System* s) { return dynamic_cast<AudioSystem*>(s) != nullptr; }},
        {"RenderSystem", [](System* s) { return dynamic_cast<RenderSystem*>(s) != nullptr; }},
    };
    // Made as a windowed game makes them (the renderer first), and the other way round.
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "made last to first" : "made as a game makes them");
        World w;
        // Kept as calls to make later, so one list serves both orders.
        std::vector<std::function<void()>> make = {
            [&] { w.system<RenderSystem>(); }, [&] { w.system<AudioSystem>(); },
            [&] { w.system<UiSystem>(); },     [&] { w.system<AnimSystem>(); },
            [&] { w.system<Services>(); },     [&] { w.system<PhysicsSystem>(); },
        };
        if (reversed) std::reverse(make.begin(), make.end());
        for (auto& m : make) m();
        const std::vector<System*>& running = w.systems();
        // Stops here on a mismatch, as the loop indexes both lists by row. It also fails if the
        // world holds a system the page does not list.
        ASSERT_EQ(running.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE("row " + std::to_string(i + 1) + ": " + rows[i].first + " " + rows[i].second);
            // The page must spell a phase exactly as phaseName does, letter case included.
            EXPECT_EQ(phaseName(running[i]->phase()), rows[i].first);
            auto it = std::find_if(classes.begin(), classes.end(),
                                   [&](const auto& c) { return c.first == rows[i].second; });
            // An ASSERT, because the next line calls through the iterator.
            ASSERT_NE(it, classes.end()) << "a system the test does not know";
            EXPECT_TRUE(it->second(running[i]));
        }
    }
}

// Every hook that runs systems runs them by phase; one phase keeps the order its systems were made in.
std::vector<std::string> g_calls;
// Each pair of phase and number is a class of its own, so one world can hold two systems of the
// same phase. P = Animation with N = 2 logs as "animation2".
template <SystemPhase P, int N>
struct Probe : System {
    explicit Probe(World&) {}
    SystemPhase phase() const override { return P; }
    std::string name() const { return std::string(phaseName(P)) + std::to_string(N); }
    void beginFrame() override { g_calls.push_back("begin " + name()); }
    void fixedStep(double) override { g_calls.push_back("step " + name()); }
    void lateFrame() override { g_calls.push_back("late " + name()); }
};

TEST(FrameOrder, EachHookRunsTheSystemsByPhaseAndAPhaseInTheOrderItsSystemsWereMade) {
    g_calls.clear();
    World w;
    // The frame advances by a fixed amount whatever the real time, so the number of fixed steps
    // does not vary. The expected log has one for each probe.
    w.clock().setFixedFrameStep(1.0 / 60);
    w.system<Probe<SystemPhase::Render, 1>>();
    // Made before number 1, so the log tells the order of making from an order by number or by
    // type. Render is likewise made first though it runs last.
    w.system<Probe<SystemPhase::Animation, 2>>();
    w.system<Probe<SystemPhase::Input, 1>>();
    w.system<Probe<SystemPhase::Animation, 1>>();
    w.frame(1.0 / 60);
    // Each hook is a full pass over the systems: every "begin" comes before the first "step", and
    // every "step" before the first "late".
    const std::vector<std::string> want = {
        "begin input1", "begin animation2", "begin animation1", "begin render1",
        "step input1",  "step animation2",  "step animation1",  "step render1",
        "late input1",  "late animation2",  "late animation1",  "late render1",
    };
    EXPECT_EQ(g_calls, want);
}

}  // namespace
}  // namespace kb
