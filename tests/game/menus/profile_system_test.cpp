// The driver profile in the main menu scene: the welcome step, the save button and the save, the flag
// and logo pickers, and hiring drivers.
#include "game/menus/profile_system.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/store/player_prefs.hpp"
#include "engine/store/prefs.hpp"
#include "game/state/keys.hpp"
#include "tests/game/menus/menu_scene.hpp"

namespace kb::game::test {
namespace {

// Plays the profile page through its own buttons and entries, addressed by scene path, then checks
// what is shown and what the keys hold. The stored keys outlive a reopened menu, so the tests set
// starting values before open() or openProfile(). After filling entries they run one frame before
// pressing save, since that frame brings the button up to date. The text filter is also called
// directly, without a scene.
const std::string P = "Canvas/Profile_Panel";

class Profile : public MenuScene {
protected:
    // Looks the screen up anew on each call, so call it again after reopening the menu. Several
    // screens count as a failure but the first is still used; with none, at(0) throws.
    Profile_System& profile() {
        auto all = world().componentsOf<Profile_System>();
        if (all.size() != 1) ADD_FAILURE() << all.size() << " profile screens";
        return *all.at(0);
    }
    bool saveInteractable() { return widget<Button>(P + "/SaveBtn").interactable(); }
    // Opens the menu past the welcome step, on the profile page.
    void openProfile() {
        // Has to come before open(): without the key the menu starts on the welcome step, and the
        // panel holding the profile button stays hidden.
        keys::FirstTime.set(1);
        open();
        ASSERT_TRUE(press("Canvas/Panel/ProfileBtn"));
        frames(1);
    }
};

TEST_F(Profile, TheFirstStartOpensOnTheWelcomeStepAndLaterStartsOnTheMenu) {
    open();
    EXPECT_TRUE(shown(P + "/WelcomePanel"));
    EXPECT_FALSE(shown("Canvas/Panel")) << "the menu waits until the welcome step is passed";
    EXPECT_FALSE(saveInteractable()) << "both entries are empty from the first frame on";

    ASSERT_TRUE(press(P + "/WelcomePanel/Start"));
    EXPECT_EQ(keys::FirstTime.get(), 1);
    EXPECT_FALSE(shown(P + "/WelcomePanel"));
    EXPECT_TRUE(shown(P)) << "the profile page comes next";

    open();
    EXPECT_FALSE(shown(P));
    EXPECT_FALSE(shown(P + "/WelcomePanel"));
    EXPECT_TRUE(shown("Canvas/Panel"));
}

TEST_F(Profile, TheSaveButtonNeedsANameAndOnlyACompanyLeavesItAsItWas) {
    struct Case {
        const char* what;
        bool before;
        const char* name;
        const char* company;
        bool after;
    };
    // In the first three rows the frame must flip the button. A lone company needs two rows,
    // because one could not tell a button left alone from one set to a fixed state: true stays
    // true, false stays false.
    const Case cases[] = {
        {"both empty", true, "", "", false},
        {"a name", false, "Ana", "", true},
        {"a name and a company", false, "Ana", "Kerb & Co", true},
        {"only a company, was enabled", true, "", "Kerb & Co", true},
        {"only a company, was disabled", false, "", "Kerb & Co", false},
    };
    openProfile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Forced before the frame, so the value read below is what that frame left. Rows share one
        // page, hence both entries are rewritten, empty ones too.
        widget<Button>(P + "/SaveBtn").setInteractable(c.before);
        widget<InputField>(P + "/NameInput").setText(c.name);
        widget<InputField>(P + "/CompanyInput").setText(c.company);
        frames(1);
        EXPECT_EQ(saveInteractable(), c.after);
    }
}

TEST_F(Profile, SavingStoresNameAndCompanyAtOnceAndShowsTheMenuThreeSecondsLaterAfterOneInterstitial) {
    openProfile();
    widget<InputField>(P + "/NameInput").type("Ana Driver");
    widget<InputField>(P + "/CompanyInput").type("Kerb & Co");
    frames(1);
    markLog();
    ASSERT_TRUE(press(P + "/SaveBtn"));

    // On the file before the wait: another connection to the store's file sees both.
    PrefsStore other;
    ASSERT_TRUE(other.open(PrefsStore::fileIn(game_->data.path())));
    EXPECT_EQ(other.getString("name"), "Ana Driver");
    EXPECT_EQ(other.getString("Company"), "Kerb & Co");
    EXPECT_TRUE(shown("Canvas/Loading"));

    // The two waits bracket the three seconds: at 2.9 the loading page is still up, at 3.1 it has
    // gone.
    runFor(2.9);
    EXPECT_EQ(logged("showAdmobInterstitial"), 1);
    EXPECT_TRUE(shown("Canvas/Loading"));
    runFor(0.2);
    EXPECT_FALSE(shown("Canvas/Loading"));
    EXPECT_TRUE(shown("Canvas/Panel"));
    EXPECT_EQ(text(P + "/NameTxt"), "Ana Driver");
    EXPECT_EQ(text(P + "/CompanyTxt"), "Kerb & Co");
}

TEST(ProfileText, KeepsPrintableTextUpToTwentyFourCharacters) {
    struct Case {
        const char* typed;
        const char* kept;
    };
    // The limit counts characters, not bytes: 25 two-byte letters (50 bytes) come back as 24 (48
    // bytes), and the alphabet loses y and z. The literal after \x85 is split because the C of Co
    // is a hex digit and would join the escape.
    const Case cases[] = {
        {"Ana", "Ana"},
        {"", ""},
        {"A\tn\na\x7f", "Ana"},
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwx"},
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
         "\xc3\xa9",
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"},
        {"Bus\xc2\x85"
         "Co",
         "BusCo"},           // a C1 control character
        {"Ana\xc3", "Ana"},  // a character cut off at the end
    };
    for (const Case& c : cases) EXPECT_EQ(profileText(c.typed), c.kept) << c.typed;
}

TEST_F(Profile, ASavedEntryKeepsOnlyPrintableTextAndTheEntriesStopAtTwentyFour) {
    openProfile();
    widget<InputField>(P + "/NameInput").setText("Ana\tDriver");
    // 34 characters go in; the first 24 end with the B of Bus.
    widget<InputField>(P + "/CompanyInput").type("The Very Long Kerbside Bus Company");
    frames(1);
    ASSERT_TRUE(press(P + "/SaveBtn"));
    EXPECT_EQ(keys::name.get(), "AnaDriver");
    EXPECT_EQ(keys::Company.get(), "The Very Long Kerbside B");
}

TEST_F(Profile, HiringChargesThePriceWhenTheCashCoversItAndOtherwiseChangesNothing) {
    // A balance of 3500 falls short of the price and stays; 5000 equals it, which counts as
    // covered, and leaves 0.
    struct Case {
        int balance;
        bool hired;
        int after;
    };
    // Driver 3 costs 5000 in the scene.
    for (const Case& c : {Case{3500, false, 3500}, Case{5000, true, 0}}) {
        SCOPED_TRACE(c.balance);
        keys::TotalCash.set(c.balance);
        keys::prof.set(0);
        openProfile();
        ASSERT_EQ(profile().DriverPrice.at(3), 5000);
        ASSERT_TRUE(press(P + "/Row3/Hire"));
        EXPECT_EQ(keys::TotalCash.get(), c.after);
        EXPECT_EQ(shown(P + "/NoCash"), !c.hired);
        EXPECT_EQ(shown(P + "/Hired"), c.hired);
        EXPECT_EQ(shown(P + "/Row3/Hire"), !c.hired);
        EXPECT_EQ(shown(P + "/Row3/Dismiss"), c.hired);
        EXPECT_EQ(keys::prof.get(), c.hired ? 3 : 0);
    }
}

TEST_F(Profile, HiringDriverTwoStoresItAndShowsOnlyItsAvatar) {
    keys::TotalCash.set(4000);
    openProfile();
    // The checks below need a price above 2000 and at most 4000, so that one hire fits and a
    // second does not.
    const int price = profile().DriverPrice.at(2);
    ASSERT_TRUE(press(P + "/Row2/Hire"));
    EXPECT_EQ(keys::prof.get(), 2);
    EXPECT_EQ(keys::TotalCash.get(), 4000 - price);
    for (std::size_t i = 0; i < profile().DriverAvater.size(); ++i)
        EXPECT_EQ(profile().DriverAvater[i]->activeSelf(), i == 2) << "avatar " << i;
    // Dismissing brings the hire button back, and hiring again charges again.
    ASSERT_TRUE(press(P + "/Hired/Box/Ok"));
    ASSERT_TRUE(press(P + "/Row2/Dismiss"));
    ASSERT_TRUE(press(P + "/Row2/Hire"));
    // The balance alone proves little: had the dismissal paid the price back, a second hire would
    // end on the same figure. Only the no-cash notice shows that nothing was returned.
    EXPECT_EQ(keys::TotalCash.get(), 4000 - price);
    EXPECT_TRUE(shown(P + "/NoCash")) << "4000 does not cover it twice";
}

TEST_F(Profile, FlagsAndLogosShowOnlyTheChosenOneOnTheirFrameAndTheAvatar) {
    openProfile();
    ASSERT_TRUE(press(P + "/Flag3"));
    ASSERT_TRUE(press(P + "/Logo2"));
    const Profile_System& p = profile();
    for (const auto* pair : {&p.FlagsBorder, &p.FalgAvater})
        for (std::size_t i = 0; i < pair->size(); ++i) EXPECT_EQ((*pair)[i]->activeSelf(), i == 3);
    for (const auto* pair : {&p.LogoBarders, &p.AvaterLogo})
        for (std::size_t i = 0; i < pair->size(); ++i) EXPECT_EQ((*pair)[i]->activeSelf(), i == 2);
}

TEST_F(Profile, TheSceneHasFiveDriversOneWithinTheFirstLevelsPay) {
    open();
    const Profile_System& p = profile();
    // Stops the test on a short list, since the minimum of an empty one must not be dereferenced
    // below.
    ASSERT_GE(p.DriverPrice.size(), 5u);
    // One driver number indexes these lists and the prices alike, so their sizes must agree.
    for (const auto* a : {&p.HireBtn, &p.DismessBtn, &p.DriverAvater})
        EXPECT_EQ(a->size(), p.DriverPrice.size());
    EXPECT_LE(*std::min_element(p.DriverPrice.begin(), p.DriverPrice.end()), 1000);
    EXPECT_GE(*std::min_element(p.DriverPrice.begin(), p.DriverPrice.end()), 0);
}

}  // namespace
}  // namespace kb::game::test
