#pragma once
// What the daily reward pays: the claim, or the marked day's button, adds that day's cash once per
// due reward and then claims it, so the next one falls due 24 hours later. Also shows the menu's
// reward button only while a reward is due.
#include <vector>

#include "engine/core/meta.hpp"
#include "engine/ui/widgets.hpp"
#include "game/menus/timer24hrs.hpp"

namespace kb::game {

class DailyCash : public Behaviour {
public:
    static void describe(Describer<DailyCash>& d);

    Ref<Timer24hrs> timer;
    std::vector<int> DayCash;  // the cash of days 1 to 5; later days pay the last one
    ObjectRef RewardBtn;       // the menu's button that opens the reward panel
    Ref<Label> Message;        // says what the claim paid

    void update() override;

    // Day button `day` (1 to 5), or the claim button (0): pays and claims when a reward is due and the
    // day is the marked one; does nothing otherwise.
    void Collect(int day);

    bool due() const;
};

}  // namespace kb::game
