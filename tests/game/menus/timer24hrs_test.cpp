// The daily reward in the main menu scene: the daily check, the claim and its countdown, the day mark,
// what a claim pays, and a stored next-claim time that does not read back.
#include "game/menus/timer24hrs.hpp"

#include <gtest/gtest.h>

#include "game/state/keys.hpp"
#include "tests/game/menus/menu_scene.hpp"

namespace kb::game::test {
namespace {

using namespace std::chrono;

const std::string R = "Canvas/RewardPanel";
const glm::vec4 kGreen{0, 1, 0, 1};

class DailyReward : public MenuScene {
protected:
    void SetUp() override {
        MenuScene::SetUp();
        keys::FirstTime.set(1);  // past the profile's welcome step: the menu shows at start
    }
    glm::vec4 dayColour(int day) { return widget<Image>(R + "/Day" + std::to_string(day)).color(); }
    bool claimable() { return widget<Button>(R + "/Claim").interactable(); }
    // Opens the reward page with the menu's button, which shows only while a reward is due.
    void openPanel() {
        ASSERT_TRUE(press("Canvas/Panel/RewardBtn"));
        frames(1);
    }
    LocalClock::time_point saved() {
        LocalClock::time_point t{};
        EXPECT_TRUE(parseGeneral(keys::SavedDate.get(), t)) << keys::SavedDate.get();
        return t;
    }
};

TEST_F(DailyReward, TheFirstStartHasARewardDueAndMarksDayOne) {
    open();
    EXPECT_EQ(text(R + "/Status"), "Claim Your Reward!!");
    EXPECT_TRUE(claimable());
    EXPECT_TRUE(shown("Canvas/Panel/RewardBtn"));
    EXPECT_EQ(keys::Rewardscore.get(), 1.0f);
    EXPECT_EQ(keys::Rewards.get(), 0.0f) << "the first frame has marked the day";
    EXPECT_EQ(dayColour(1), kGreen);
    EXPECT_NE(dayColour(2), kGreen);
    EXPECT_EQ(text(R + "/Countdown"), "") << "the countdown keeps the scene's text";
    EXPECT_EQ(keys::TotalCash.get(), 0) << "nothing is paid before the claim";
}

TEST_F(DailyReward, AClaimWaitsADayAndCountsDownOnceASecond) {
    open();
    openPanel();
    const auto claimedAt = LocalClock::now();
    ASSERT_TRUE(press(R + "/Claim"));
    EXPECT_EQ(text(R + "/Status"), "No Reward!!");
    EXPECT_FALSE(claimable());
    EXPECT_EQ(text(R + "/Countdown"), "23:59:59");
    EXPECT_EQ(saved(), floor<seconds>(claimedAt + minutes(1440)));
    runFor(1.01);
    EXPECT_EQ(text(R + "/Countdown"), "23:59:58");
    frames(1);
    EXPECT_FALSE(shown("Canvas/Panel/RewardBtn")) << "the menu's reward button goes with the due reward";
}

TEST_F(DailyReward, EachDueRewardPaysItsDayOnceHoweverOftenTheScreenOpensOrTheButtonsArePressed) {
    // Three openings while due: the count is 3 higher, and the last count's day is marked.
    for (int i = 0; i < 3; ++i) open();
    EXPECT_EQ(keys::Rewardscore.get(), 3.0f);
    EXPECT_EQ(dayColour(3), kGreen);
    for (int d : {1, 2, 4, 5}) EXPECT_NE(dayColour(d), kGreen) << "day " << d;
    openPanel();

    ASSERT_TRUE(press(R + "/Day2"));
    EXPECT_EQ(keys::TotalCash.get(), 0) << "only the marked day's button pays";
    EXPECT_TRUE(claimable());
    ASSERT_TRUE(press(R + "/Day3"));
    EXPECT_EQ(keys::TotalCash.get(), 500) << "day 3 pays 500 and claims";
    EXPECT_FALSE(claimable());
    EXPECT_FALSE(press(R + "/Claim"));
    EXPECT_TRUE(press(R + "/Day3"));
    open();
    open();
    EXPECT_EQ(keys::TotalCash.get(), 500);
    EXPECT_EQ(keys::Rewardscore.get(), 3.0f) << "no reward is due until the day has passed";

    // A day later the next one is due, and the claim button pays it.
    LocalClock::advance(hours(24));
    open();
    EXPECT_EQ(keys::Rewardscore.get(), 4.0f);
    openPanel();
    ASSERT_TRUE(press(R + "/Claim"));
    EXPECT_EQ(keys::TotalCash.get(), 500 + 800);
}

TEST_F(DailyReward, TheCountdownShowsTheHoursWithinTheDay) {
    open();
    openPanel();
    ASSERT_TRUE(press(R + "/Claim"));
    // The clock is set back: the next claim lies 1 day, 2 hours, 3 minutes and 4 seconds ahead (and
    // a little, for the frames the next start takes).
    LocalClock::set(saved() - (hours(26) + minutes(3) + seconds(4)) - milliseconds(500));
    open();
    EXPECT_EQ(text(R + "/Countdown"), "2:3:4");
    EXPECT_EQ(text(R + "/Status"), "No Reward!!");
    EXPECT_FALSE(claimable());
}

TEST_F(DailyReward, FromDaySixNoButtonIsMarkedAndTheClaimPaysTheLastDay) {
    keys::Rewardscore.set(5);
    open();
    EXPECT_EQ(keys::Rewardscore.get(), 6.0f);
    EXPECT_EQ(keys::Rewards.get(), 0.0f);
    for (int d = 1; d <= 5; ++d) EXPECT_NE(dayColour(d), kGreen) << "day " << d;
    openPanel();
    ASSERT_TRUE(press(R + "/Claim"));
    EXPECT_EQ(keys::TotalCash.get(), 1200);
    EXPECT_EQ(text(R + "/Status"), "No Reward!!");
}

TEST_F(DailyReward, AStoredTimeThatDoesNotReadBackIsADueRewardWithOneErrorLine) {
    // The clock stands at 12/29/2026 10:00:00.
    const struct {
        const char* text;
        const char* why;
    } damaged[] = {
        {"not a date", "is not a date and time of the pattern"},
        {"29.12.2026 10:00:00", "is not a date and time of the pattern"},
        {"", "is not a date and time of the pattern"},
        {"12/31/2026 25:00:00", "is not a date and time of the pattern"},
        // Valid dates the clock cannot count, and one that would lock the reward for ten years.
        {"01/01/1700 00:00:00", "lies outside the dates the game counts"},
        {"09/21/1677 00:25:31", "lies outside the dates the game counts"},
        {"04/12/2262 00:00:00", "lies outside the dates the game counts"},
        {"12/30/2036 10:00:00", "lies more than 48 hours ahead of the clock"},
        {"12/31/2026 11:00:00", "lies more than 48 hours ahead of the clock"},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.text);
        keys::SavedDate.set(c.text);
        markLog();
        open();
        int errors = 0;
        for (const LogLine& l : Log::takeSince(cursor_))
            if (l.level == LogLevel::Error) {
                ++errors;
                EXPECT_NE(l.text.find("SavedDate"), std::string::npos) << l.text;
                EXPECT_NE(l.text.find(c.why), std::string::npos) << l.text;
            }
        EXPECT_EQ(errors, 1);
        EXPECT_EQ(text(R + "/Status"), "Claim Your Reward!!");
        openPanel();
        ASSERT_TRUE(press(R + "/Claim"));
        EXPECT_EQ(text(R + "/Countdown"), "23:59:59") << "the claim writes a good time again";
        open();
        EXPECT_EQ(text(R + "/Status"), "No Reward!!");
        EXPECT_EQ(logged("SavedDate"), 0);
    }
}

TEST_F(DailyReward, AtTheLastDateTheClockCountsTheClaimAndCountdownStayInRange) {
    open();
    LocalClock::set(LocalClock::latest() - seconds(5));
    openPanel();
    ASSERT_TRUE(press(R + "/Claim"));
    EXPECT_EQ(saved(), LocalClock::latest()) << "the next claim is held at the clock's end";
    runFor(10);
    EXPECT_EQ(LocalClock::now(), LocalClock::latest()) << "the clock stops at its end";
    EXPECT_EQ(text(R + "/Countdown"), "0:0:0");
}

TEST(Countdown, ShowsHoursWithinTheDayMinutesAndSecondsWithoutLeadingZeros) {
    struct Case {
        microseconds remaining;
        const char* shown;
    };
    const Case cases[] = {
        {hours(23) + minutes(59) + seconds(59) + milliseconds(999), "23:59:59"},
        {hours(23) + minutes(5) + seconds(9), "23:5:9"},
        {hours(26) + minutes(3) + seconds(4), "2:3:4"},
        {milliseconds(999), "0:0:0"},
        {microseconds(0), "0:0:0"},
        {-seconds(5), "0:0:-5"},
    };
    for (const Case& c : cases) EXPECT_EQ(countdownText(c.remaining), c.shown) << c.remaining.count();
}

}  // namespace
}  // namespace kb::game::test
