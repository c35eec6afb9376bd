/*
 * Shows the driver's stored name, company, flag and logo, and trades stored cash for drivers, by
 * switching scene objects on and off. The stored keys are the shared state: update() copies the
 * name and company from them to the labels each frame, so the labels follow the store and not the
 * input fields. savename() fills the store and then starts a sequence that swaps the loading panel
 * for the menu. In the flag, logo and driver lists one index stands for the same choice in each
 * list of its group.
 */
#include "game/menus/profile_system.hpp"

#include "engine/platform/log.hpp"
#include "engine/store/player_prefs.hpp"
#include "game/ads/ads_manager.hpp"
#include "game/state/keys.hpp"

namespace kb::game {

namespace {

void setShown(const ObjectRef& o, bool on) {
    o->setActive(on);
}

// Hides every element and shows the one at `index`: the flag and logo pickers show one choice.
void showOnly(const std::vector<ObjectRef>& all, int index, std::string_view field) {
    for (const ObjectRef& o : all) setShown(o, false);
    if (index >= 0 && static_cast<std::size_t>(index) < all.size())
        setShown(all[static_cast<std::size_t>(index)], true);
    else
        Log::error("Profile_System." + std::string(field) + "[" + std::to_string(index) +
                   "]: no such element; nothing shown");
}

}  // namespace

// Walks the text one UTF-8 sequence at a time and copies each kept one whole, so the limit counts
// characters and not bytes: 24 two-byte letters make 48 bytes and all stay.
std::string profileText(std::string_view typed) {
    std::string out;
    int count = 0;
    for (std::size_t i = 0; i < typed.size();) {
        // Plain char may be signed; without the cast a byte such as 0xC3 would be negative and
        // pass as ASCII below.
        const auto c = static_cast<unsigned char>(typed[i]);
        // The length of this UTF-8 sequence; a stray continuation byte counts as one.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        if (i + len > typed.size()) break;  // a cut sequence at the end is dropped
        // Besides the ASCII controls this catches U+0080 to U+009F, encoded as C2 80 to C2 9F; C2
        // A0, the no-break space, stays. The cut-sequence test above has to come first, as it
        // guarantees that typed[i + 1] exists.
        const bool control = c < 0x20 || c == 0x7F ||
                             (c == 0xC2 && len == 2 && static_cast<unsigned char>(typed[i + 1]) < 0xA0);
        if (!control) {
            // Tested for kept characters only, so dropped controls use up none of the limit.
            if (count == kProfileTextLimit) break;
            out.append(typed.substr(i, len));
            ++count;
        }
        i += len;
    }
    return out;
}

void Profile_System::describe(Describer<Profile_System>& d) {
    d.field("Profile_Panel", &Profile_System::Profile_Panel);
    d.field("WelcomePanel", &Profile_System::WelcomePanel);
    d.field("Maneu_Panel", &Profile_System::Maneu_Panel);
    d.field("NameTxt", &Profile_System::NameTxt);
    d.field("CompanyTxt", &Profile_System::CompanyTxt);
    d.field("NAMEInpit", &Profile_System::NAMEInpit);
    d.field("CompanyInput", &Profile_System::CompanyInput);
    d.field("SaveBtn", &Profile_System::SaveBtn);
    d.field("Loading", &Profile_System::Loading);
    d.field("MainMenu", &Profile_System::MainMenu);
    d.field("FlagsBorder", &Profile_System::FlagsBorder);
    d.field("FalgAvater", &Profile_System::FalgAvater);
    d.field("LogoBarders", &Profile_System::LogoBarders);
    d.field("AvaterLogo", &Profile_System::AvaterLogo);
    d.field("Panel", &Profile_System::Panel);
    d.field("HireBtn", &Profile_System::HireBtn);
    d.field("DismessBtn", &Profile_System::DismessBtn);
    d.field("DriverAvater", &Profile_System::DriverAvater);
    d.field("DriverPrice", &Profile_System::DriverPrice);
    d.operation("savename", &Profile_System::savename);
    d.operation("Second", &Profile_System::Second);
    d.operation("CountrySelecte", &Profile_System::CountrySelecte);
    d.operation("SelectLogo", &Profile_System::SelectLogo);
    d.operation("BuyDriver", &Profile_System::BuyDriver);
}

void Profile_System::start() {
    // Second() sets this flag. While it reads 0 the welcome panel opens in place of the menu, and
    // Profile_Panel keeps the state it already has.
    if (keys::FirstTime.get() != 0) {
        setShown(Profile_Panel, false);
        setShown(WelcomePanel, false);
        setShown(Maneu_Panel, true);
    } else {
        setShown(WelcomePanel, true);
        setShown(Maneu_Panel, false);
    }
    // The flag and logo the player chose last time, kept beside the name and company.
    if (keys::Flag.exists()) CountrySelecte(keys::Flag.get());
    if (keys::Logo.exists()) SelectLogo(keys::Logo.get());
}

void Profile_System::update() {
    NameTxt->setText(keys::name.get());
    CompanyTxt->setText(keys::Company.get());
    // A name is enough to save; with only a company typed the button keeps what it was.
    Button* save = SaveBtn ? SaveBtn->getComponent<Button>() : nullptr;
    if (!save) return;
    if (!NAMEInpit->text().empty())
        save->setInteractable(true);
    else if (CompanyInput->text().empty())
        save->setInteractable(false);
}

// The typed text is filtered on its way to the labels, and the store is filled from the labels, so
// update() goes on showing what was saved. Saving comes before the sequence, so the entry does not
// depend on the waits and the interstitial that follow.
void Profile_System::savename() {
    NameTxt->setText(profileText(NAMEInpit->text()));
    CompanyTxt->setText(profileText(CompanyInput->text()));
    keys::name.set(NameTxt->text());
    keys::Company.set(CompanyTxt->text());
    Prefs::get().save();
    setShown(Loading, true);
    startSequence(Ad());
}

void Profile_System::Second() {
    keys::FirstTime.set(1);
}

void Profile_System::CountrySelecte(int index) {
    showOnly(FlagsBorder, index, "FlagsBorder");
    showOnly(FalgAvater, index, "FalgAvater");
}

void Profile_System::SelectLogo(int logoindex) {
    showOnly(LogoBarders, logoindex, "LogoBarders");
    showOnly(AvaterLogo, logoindex, "AvaterLogo");
}

// Hires only when the cash covers the price: a balance of 500 pays a price of 500 and leaves 0,
// while a price of 501 shows panel 0 and leaves the cash and the stored driver as they were.
void Profile_System::BuyDriver(int _index) {
    if (_index < 0 || static_cast<std::size_t>(_index) >= DriverPrice.size()) {
        Log::error("Profile_System.DriverPrice[" + std::to_string(_index) +
                   "]: no such driver; nothing hired");
        return;
    }
    const auto i = static_cast<std::size_t>(_index);
    // The range check above covers DriverPrice alone, so the other lists are each tested against
    // their own length.
    const auto at = [i](const std::vector<ObjectRef>& v) { return i < v.size() ? v[i] : ObjectRef(); };
    const auto panel = [this](std::size_t k) { return k < Panel.size() ? Panel[k] : ObjectRef(); };
    const int balance = keys::TotalCash.get();
    const int price = DriverPrice[i];
    if (balance < price) {
        setShown(panel(0), true);
        setShown(at(HireBtn), true);
        setShown(at(DismessBtn), false);
        return;
    }
    keys::TotalCash.set(balance - price);
    setShown(panel(1), true);
    setShown(at(HireBtn), false);
    setShown(at(DismessBtn), true);
    // Runs over the whole list so that the picture of the driver hired before is hidden as well.
    for (std::size_t k = 0; k < DriverAvater.size(); ++k) setShown(DriverAvater[k], k == i);
    keys::prof.set(_index);
}

// The sequence gets a counted or tracked reference as its parameter, which the coroutine keeps in
// its own frame across the waits.
Sequence Profile_System::Ad() {
    return ad(Ref<Profile_System>(this));
}

Sequence Profile_System::ad(Ref<Profile_System> self) {
    co_await wait(2);
    AdsManager::instance->showAdmobInterstitial();
    co_await wait(1);
    // The screen may go away during the three seconds of waiting, so self is watched before the
    // lines that reach into it.
    co_await watch(self);
    setShown(self->Loading, false);
    setShown(self->MainMenu, true);
}

}  // namespace kb::game
