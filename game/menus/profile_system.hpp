#pragma once
// The driver profile screen of the main menu scene: the welcome step of the first start, the driver's
// name and company, the country flag and company logo of the avatar, and hiring drivers with cash.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/meta.hpp"
#include "engine/ui/widgets.hpp"

namespace kb::game {

class Profile_System : public Behaviour {
public:
    static void describe(Describer<Profile_System>& d);

    ObjectRef Profile_Panel;
    ObjectRef WelcomePanel;
    ObjectRef Maneu_Panel;
    Ref<Label> NameTxt;
    Ref<Label> CompanyTxt;
    Ref<InputField> NAMEInpit;
    Ref<InputField> CompanyInput;
    ObjectRef SaveBtn;
    ObjectRef Loading;
    ObjectRef MainMenu;
    std::vector<ObjectRef> FlagsBorder;
    std::vector<ObjectRef> FalgAvater;
    std::vector<ObjectRef> LogoBarders;
    std::vector<ObjectRef> AvaterLogo;
    std::vector<ObjectRef> Panel;  // 0: too little cash, 1: hired
    std::vector<ObjectRef> HireBtn;
    std::vector<ObjectRef> DismessBtn;
    std::vector<ObjectRef> DriverAvater;
    std::vector<int> DriverPrice;

    void start() override;
    void update() override;

    // Buttons.
    void savename();
    void Second();
    void CountrySelecte(int index);
    void SelectLogo(int logoindex);
    void BuyDriver(int _index);

    // Waits for the interstitial, then shows the panel after saving.
    Sequence Ad();

private:
    static Sequence ad(Ref<Profile_System> self);
};

// What a name or company entry keeps: printable text only (control characters dropped), at most
// kProfileTextLimit characters (UTF-8 code points).
inline constexpr int kProfileTextLimit = 24;
std::string profileText(std::string_view typed);

}  // namespace kb::game
