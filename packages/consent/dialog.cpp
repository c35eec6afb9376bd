// The consent form as the player sees it: a dialog over the dimmed game with its two choices.
#include <string>

#include "engine/render/draw2d.hpp"
#include "engine/ui/overlay.hpp"
#include "engine/ui/ui_system.hpp"
#include "packages/consent/service.hpp"

namespace kb::consent {

namespace {

const glm::vec4 kShade{0, 0, 0, 0.6f};
const glm::vec4 kPanel{0.98f, 0.98f, 0.97f, 1};
const glm::vec4 kInk{0.12f, 0.13f, 0.16f, 1};
const glm::vec4 kSoft{0.35f, 0.37f, 0.42f, 1};
const glm::vec4 kYes{0.16f, 0.45f, 0.85f, 1};
const glm::vec4 kNo{0.86f, 0.87f, 0.90f, 1};
const glm::vec4 kWhite{1, 1, 1, 1};

// Places in screen pixels; pt is how many of them make one layout unit.
struct Layout {
    float pt;
    Rect2D panel, consent, decline;
};

// One unit is the shorter screen side over 360, but at least one pixel. At 720 by 1280, pt is 2,
// the panel is 648 by 500 at (36, 390), and the buttons are 276 by 80 at y 778: decline at x 68,
// consent at x 376.
Layout layoutFor(glm::vec2 screen) {
    Layout l;
    l.pt = std::max(1.0f, std::min(screen.x, screen.y) / 360.0f);
    const float w = std::min(screen.x * 0.9f, 420 * l.pt), h = std::min(screen.y * 0.9f, 250 * l.pt);
    l.panel = {(screen.x - w) / 2, (screen.y - h) / 2, w, h};
    // Three gaps of 16 units, at both edges and between the buttons, leave the rest to be split in
    // two.
    const float bw = (w - 3 * 16 * l.pt) / 2, bh = 40 * l.pt, by = l.panel.y + h - bh - 16 * l.pt;
    l.decline = {l.panel.x + 16 * l.pt, by, bw, bh};
    l.consent = {l.panel.x + 2 * 16 * l.pt + bw, by, bw, bh};
    return l;
}

}  // namespace

// Keeps no state of its own beyond the reference: whether it draws and reacts follows formUp in
// the Service, so opening or answering a form needs no call here.
class Dialog : public UiOverlay {
public:
    explicit Dialog(Service& svc) : svc_(svc) {}
    bool modal() const override { return svc_.formUp; }
    bool press(glm::vec2 p, glm::vec2 screen) override {
        if (!svc_.formUp) return false;
        // The same layout as in draw(), so the areas that react are the buttons the player sees. A
        // press outside both still returns true while the form is up.
        const Layout l = layoutFor(screen);
        if (l.consent.contains(p)) svc_.answer(true);
        if (l.decline.contains(p)) svc_.answer(false);
        return true;
    }
    std::string coverAt(glm::vec2, glm::vec2) const override { return svc_.formUp ? "the consent form" : ""; }
    void draw(Draw2D& d) override {
        if (!svc_.formUp) return;
        const glm::vec2 screen = d.screenSize();
        const Layout l = layoutFor(screen);
        const float pt = l.pt;
        const Rect2D& p = l.panel;
        d.rect({0, 0, screen.x, screen.y}, kShade);
        d.rect(p, kPanel);
        d.text({p.x + 16 * pt, p.y + 14 * pt, p.w - 32 * pt, 24 * pt}, "Kerbside asks for your consent",
               17 * pt, kInk, TextAlign::Left);
        const char* lines[] = {"Kerbside and its partners would like to use your data",
                               "to show you personalised ads and to measure them.",
                               "You can change your choice later in the privacy options."};
        float y = p.y + 50 * pt;
        for (const char* line : lines) {
            d.text({p.x + 16 * pt, y, p.w - 32 * pt, 18 * pt}, line, 11.5f * pt, kSoft, TextAlign::Left);
            y += 20 * pt;
        }
        d.rect(l.decline, kNo);
        d.text(l.decline, "Do not consent", 13 * pt, kInk, TextAlign::Center);
        d.rect(l.consent, kYes);
        d.text(l.consent, "Consent", 13 * pt, kWhite, TextAlign::Center);
    }

private:
    Service& svc_;
};

// Defined here because make_shared needs the whole Dialog class, which the header only declares.
Service::Service(World& world) : ThreadedSystem(world), dialog_(std::make_shared<Dialog>(*this)) {
    world.system<UiSystem>().addOverlay(dialog_);
}

}  // namespace kb::consent
