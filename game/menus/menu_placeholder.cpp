/*
 * Switches between menu pages by index and leaves for other scenes, the level selection by way of
 * a sequence that shows the loading panel and asks for an interstitial first.
 */
#include "game/menus/menu_placeholder.hpp"

#include "engine/core/world.hpp"
#include "game/ads/ads_manager.hpp"

namespace kb::game {

void MenuPlaceholder::describe(Describer<MenuPlaceholder>& d) {
    d.field("Loading", &MenuPlaceholder::Loading);
    d.operation("Play", &MenuPlaceholder::Play);
    d.field("Pages", &MenuPlaceholder::Pages);
    d.operation("BackToMenu", &MenuPlaceholder::BackToMenu);
    d.operation("ShowPage", &MenuPlaceholder::ShowPage);
}

void MenuPlaceholder::Play() {
    Loading->setActive(true);
    startSequence(Playwait());
}

void MenuPlaceholder::BackToMenu() {
    if (World* w = world()) w->loadScene(1);
}

void MenuPlaceholder::ShowPage(int index) {
    // An index that fits no element, such as -1, hides every page.
    for (std::size_t i = 0; i < Pages.size(); ++i) Pages[i]->setActive(static_cast<int>(i) == index);
}

Sequence MenuPlaceholder::Playwait() {
    co_await wait(1.5);
    AdsManager::instance->showAdmobInterstitial();
    co_await wait(3);
    world()->loadScene("Level_selection");
}

}  // namespace kb::game
