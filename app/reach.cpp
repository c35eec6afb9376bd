/*
 * Tests the middle point of a widget's rectangle against what lies over it, either UI objects or a
 * layer above the UI. Both functions lay the UI out first, at 1280x720 when there is no screen
 * size, so the rectangle matches the current screen.
 */
#include "app/reach.hpp"

#include "engine/platform/input.hpp"
#include "engine/ui/ui_system.hpp"

namespace kb::app {

const Object* coveringObject(World& world, const Object& widget) {
    UiSystem* ui = world.findSystem<UiSystem>();
    if (!ui || !widget.activeInHierarchy()) return nullptr;
    const glm::ivec2 size = Input::screenSize();
    ui->layout(size.x > 0 && size.y > 0 ? glm::vec2(size) : glm::vec2(1280, 720));
    const std::optional<Rect2D> r = ui->rectOf(&widget);
    if (!r) return nullptr;
    const Object* top = ui->blockerAt({r->x + r->w / 2, r->y + r->h / 2});
    // A hit on the widget or on something inside it, such as its label, is no cover, so the walk
    // up the parents ends in null.
    for (const Object* o = top; o; o = o->parent())
        if (o == &widget) return nullptr;
    return top;
}

std::string overlayOver(World& world, const Object& widget) {
    UiSystem* ui = world.findSystem<UiSystem>();
    if (!ui || !widget.activeInHierarchy()) return {};
    const glm::ivec2 size = Input::screenSize();
    const glm::vec2 screen = size.x > 0 && size.y > 0 ? glm::vec2(size) : glm::vec2(1280, 720);
    ui->layout(screen);
    const std::optional<Rect2D> r = ui->rectOf(&widget);
    if (!r) return {};
    return ui->overlayAt({r->x + r->w / 2, r->y + r->h / 2}, screen);
}

}  // namespace kb::app
