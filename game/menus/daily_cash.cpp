#include "game/menus/daily_cash.hpp"

#include <algorithm>
#include <climits>

#include "engine/platform/catalog.hpp"
#include "engine/platform/log.hpp"
#include "game/state/keys.hpp"

namespace kb::game {

void DailyCash::describe(Describer<DailyCash>& d) {
    d.field("timer", &DailyCash::timer);
    d.field("DayCash", &DailyCash::DayCash);
    d.field("RewardBtn", &DailyCash::RewardBtn);
    d.field("Message", &DailyCash::Message);
    d.operation("Collect", &DailyCash::Collect);
}

// The claim button is interactable exactly while the last daily check found a reward due and it has
// not been claimed: that is the one flag a payment may rest on.
bool DailyCash::due() const {
    const Timer24hrs* t = timer.get();
    const Button* claim = t ? t->Claimbtn.get() : nullptr;
    return claim && claim->interactable();
}

void DailyCash::update() {
    if (RewardBtn) RewardBtn->setActive(due());
}

void DailyCash::Collect(int day) {
    if (!due() || DayCash.empty()) return;
    const int count = static_cast<int>(timer->dayCount());
    if (day != 0 && day != count) return;  // only the marked day's button pays
    const int paid =
        DayCash[static_cast<std::size_t>(std::clamp(count, 1, static_cast<int>(DayCash.size())) - 1)];
    const long long total = static_cast<long long>(keys::TotalCash.get()) + paid;
    keys::TotalCash.set(static_cast<int>(std::min<long long>(total, INT_MAX)));
    Message->setText(i18n::format("Day {1}: +{2} cash!", {std::to_string(count), i18n::number(paid)}));
    Log::info("daily reward: day " + std::to_string(count) + " paid " + std::to_string(paid));
    timer->ClaimReward();
}

}  // namespace kb::game
