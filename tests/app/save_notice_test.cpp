// The banner that tells the player progress cannot be saved: shown once when saving stops, for a few
// seconds, and again only after the store has saved in between.
#include "app/save_notice.hpp"

#include <gtest/gtest.h>

#include "engine/render/draw2d.hpp"

namespace kb::app {
namespace {

bool drawsText(const SaveNotice& notice) {
    RecordingDraw2D d;
    notice.draw(d);
    for (const auto& c : d.calls) {
        if (c.kind == "text" && c.text == SaveNotice::kText) return true;
    }
    return false;
}

TEST(SaveNotice, ShowsOncePerTimeTheStoreStopsSaving) {
    struct Step {
        PrefsStatus status;
        double seconds;
        bool shown;
    };
    const Step steps[] = {
        {PrefsStatus::Saving, 0.1, false},
        {PrefsStatus::NotSaving, 0.1, true},
        {PrefsStatus::NotSaving, SaveNotice::kShownSeconds - 0.5, true},
        {PrefsStatus::NotSaving, 1.0, false},   // its time is up
        {PrefsStatus::NotSaving, 30.0, false},  // and it does not come back while nothing changed
        {PrefsStatus::Saving, 0.1, false},
        {PrefsStatus::NotSaving, 0.1, true},  // saving stopped again: news
        {PrefsStatus::Saving, 0.1, false},    // saved again before its time was up
    };
    SaveNotice notice;
    int i = 0;
    for (const Step& s : steps) {
        notice.update(s.status, s.seconds);
        EXPECT_EQ(notice.shown(), s.shown) << "step " << i;
        EXPECT_EQ(drawsText(notice), s.shown) << "step " << i;
        ++i;
    }
    // A store in memory by choice (tests, no data folder) never saves, and that is no news.
    SaveNotice memory;
    memory.update(PrefsStatus::Memory, 0.1);
    EXPECT_FALSE(memory.shown());
}

}  // namespace
}  // namespace kb::app
