#include "engine/ui/ui_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/platform/catalog.hpp"
#include "engine/platform/input.hpp"
#include "engine/ui/widgets.hpp"

namespace kb {

namespace {

// How the widgets look; colours are multiplied into the scene's own where the scene has one.
constexpr glm::vec4 kTrack{0.12f, 0.14f, 0.18f, 0.9f};
constexpr glm::vec4 kFill{0.30f, 0.70f, 1.00f, 1.0f};
constexpr glm::vec4 kHandle{0.96f, 0.96f, 0.96f, 1.0f};
constexpr glm::vec4 kFieldBox{0.96f, 0.96f, 0.96f, 0.95f};
constexpr glm::vec4 kFieldText{0.08f, 0.08f, 0.10f, 1.0f};
constexpr glm::vec4 kFocusRing{1.0f, 0.84f, 0.2f, 1.0f};
constexpr float kFieldFontSize = 28;  // reference pixels
constexpr float kFieldPadding = 12;
constexpr double kCaretPeriod = 1.0;  // seconds: on for the first half, off for the second

template <class C>
C* enabledComponent(const Object* o) {
    for (Component* c : o->components())
        if (auto* t = dynamic_cast<C*>(c); t && t->enabled()) return t;
    return nullptr;
}

// The widget on o that takes presses, if any.
Component* widgetOn(const Object* o) {
    if (auto* b = enabledComponent<Button>(o)) return b;
    if (auto* s = enabledComponent<Slider>(o)) return s;
    if (auto* f = enabledComponent<InputField>(o)) return f;
    return nullptr;
}

bool blocks(const Object* o) {
    if (widgetOn(o)) return true;
    const Image* img = enabledComponent<Image>(o);
    return img && img->blocksTouches();
}

bool live(const Component* c) {
    return c && c->isActiveAndEnabled();
}

// The object's own turn about Z in radians (counter-clockwise on the screen), 0 when it has none.
float turnAboutZ(const Object* o) {
    const glm::quat& q = o->localRotation();
    if (q.x == 0 && q.y == 0 && q.z == 0) return 0;
    const glm::vec3 x = q * glm::vec3(1, 0, 0);
    return std::atan2(x.y, x.x);
}

}  // namespace

UiSystem::UiSystem(World& world) : world_(world) {
    auto take = [this](auto widgets) {
        for (Component* c : widgets)
            if (c->isActiveAndEnabled()) join(c);
    };
    take(world.componentsOf<UiRect>());
    take(world.componentsOf<Image>());
    take(world.componentsOf<Label>());
    take(world.componentsOf<Button>());
    take(world.componentsOf<Slider>());
    take(world.componentsOf<InputField>());
}

void UiSystem::join(Component* widget) {
    const Object* o = widget->object();
    if (!o || !joined_.insert(widget->handle().key()).second) return;
    auto [at, added] = memberAt_.try_emplace(o->handle().key(), members_.size());
    if (added) members_.push_back({o->handle()});
    Member& m = members_[at->second];
    ++m.widgets;
    if (dynamic_cast<UiRect*>(widget)) ++m.rects;
}

void UiSystem::leave(Component* widget) {
    const Object* o = widget->object();
    if (!o || joined_.erase(widget->handle().key()) == 0) return;
    auto at = memberAt_.find(o->handle().key());
    if (at == memberAt_.end()) return;
    Member& m = members_[at->second];
    if (dynamic_cast<UiRect*>(widget)) --m.rects;
    if (--m.widgets <= 0) dropMember(at->second);
}

void UiSystem::dropMember(std::size_t i) {
    memberAt_.erase(members_[i].object.key());
    if (i + 1 != members_.size()) {
        members_[i] = members_.back();
        memberAt_[members_[i].object.key()] = i;
    }
    members_.pop_back();
}

bool UiSystem::hasJoinedRect(const Object* o) const {
    if (!o) return false;
    auto at = memberAt_.find(o->handle().key());
    return at != memberAt_.end() && members_[at->second].rects > 0;
}

void UiSystem::findCanvases() {
    canvases_.clear();
    for (std::size_t i = 0; i < members_.size();) {
        auto* o = static_cast<Object*>(world_.lookup(members_[i].object));
        if (!o) {
            dropMember(i);  // destroyed with widgets that never left (they were not enabled)
            continue;
        }
        ++i;
        if (!o->activeInHierarchy()) continue;
        // Under a joined UiRect the canvas is found from that rectangle: most widgets stop here.
        if (hasJoinedRect(o->parent())) continue;
        // The canvas is the topmost object with a UiRect (enabled or not). It, or an object above
        // it, waiting to be destroyed takes the canvas out.
        Object* top = nullptr;
        bool doomed = false;
        for (Object* p = o; p; p = p->parent()) {
            if (p->getComponent<UiRect>()) {
                top = p;
                doomed = false;
            }
            doomed = doomed || p->pendingDestroy();
        }
        if (top && !doomed && std::find(canvases_.begin(), canvases_.end(), top) == canvases_.end())
            canvases_.push_back(top);
    }
    if (canvases_.size() > 1) orderCanvases();
}

// The order the whole scene would be walked in: roots by their UiRect order, then in the world's
// order of roots (the scene's before persistent ones); below a root, children by order and then by
// their place among their siblings.
void UiSystem::orderCanvases() {
    auto rootOf = [](Object* o) {
        while (o->parent()) o = o->parent();
        return o;
    };
    auto orderOf = [](const Object* o) {
        const UiRect* r = o->getComponent<UiRect>();
        return r ? r->order() : 0;
    };
    std::vector<std::tuple<std::uint64_t, std::uint64_t, bool>> stamp;
    for (Object* c : canvases_) {
        Object* r = rootOf(c);
        stamp.emplace_back(r->handle().key(), r->transformVersion(), r->persistent());
    }
    std::sort(stamp.begin(), stamp.end());
    stamp.erase(std::unique(stamp.begin(), stamp.end()), stamp.end());
    if (stamp != rootStamp_ || world_.sceneLoads() != rootLoads_) {
        rootPlace_.clear();
        const std::vector<Object*> roots = world_.roots();
        for (std::size_t i = 0; i < roots.size(); ++i) rootPlace_[roots[i]->handle().key()] = i;
        rootStamp_ = std::move(stamp);
        rootLoads_ = world_.sceneLoads();
    }

    using Path = std::vector<std::pair<int, std::size_t>>;
    std::vector<std::pair<Path, Object*>> keyed;
    for (Object* c : canvases_) {
        Path path;
        for (Object* o = c; o; o = o->parent()) {
            std::size_t place = 0;
            if (const Object* p = o->parent()) {
                const auto& kids = p->children();
                place = static_cast<std::size_t>(std::find(kids.begin(), kids.end(), o) - kids.begin());
            } else {
                place = rootPlace_[o->handle().key()];
            }
            path.emplace_back(orderOf(o), place);
        }
        std::reverse(path.begin(), path.end());
        keyed.emplace_back(std::move(path), c);
    }
    std::sort(keyed.begin(), keyed.end());
    for (std::size_t i = 0; i < keyed.size(); ++i) canvases_[i] = keyed[i].second;
}

float UiSystem::scale(glm::vec2 screen) {
    const float s = std::min(screen.x / kReferenceWidth, screen.y / kReferenceHeight);
    return s > 0 ? s : 0;
}

const std::vector<UiSystem::Item>& UiSystem::layout(glm::vec2 screen) {
    items_.clear();
    index_.clear();
    const float s = scale(screen);
    // Canvases at the root follow their order too; persistent ones (after the scene's) come out on top.
    findCanvases();
    for (Object* c : canvases_) visit(c, false, s, screen.y, {0, 0, screen.x, screen.y}, glm::mat3(1));
    return items_;
}

// parentRect is (x0, y0, x1, y1) in window pixels with y up, as UiRect anchors and offsets are
// written; inUi says the object sits inside a canvas, so it is laid out even without a UiRect.
void UiSystem::visit(Object* o, bool inUi, float s, float screenH, glm::vec4 parentRect,
                     const glm::mat3& parentTransform) {
    if (!o->activeInHierarchy() || o->pendingDestroy()) return;
    glm::vec4 r = parentRect;
    if (const UiRect* ui = o->getComponent<UiRect>()) {
        const glm::vec4 a = ui->anchors(), off = ui->offsets() * s;
        const float w = parentRect.z - parentRect.x, h = parentRect.w - parentRect.y;
        r = {parentRect.x + a.x * w + off.x, parentRect.y + a.y * h + off.y, parentRect.x + a.z * w + off.z,
             parentRect.y + a.w * h + off.w};
        inUi = true;
    }
    glm::mat3 transform = parentTransform;
    if (inUi) {
        const Rect2D rect{r.x, screenH - r.w, std::max(0.0f, r.z - r.x), std::max(0.0f, r.w - r.y)};
        if (const float turn = turnAboutZ(o); turn != 0)
            transform = parentTransform * rotationAbout({rect.x + rect.w / 2, rect.y + rect.h / 2}, turn);
        index_[o] = items_.size();
        items_.push_back({o, rect, transform});
    }
    // Higher order on top, then later siblings over earlier ones.
    std::vector<Object*> kids = o->children();
    std::stable_sort(kids.begin(), kids.end(), [](Object* a, Object* b) {
        const UiRect* ra = a->getComponent<UiRect>();
        const UiRect* rb = b->getComponent<UiRect>();
        return (ra ? ra->order() : 0) < (rb ? rb->order() : 0);
    });
    for (Object* k : kids) visit(k, inUi, s, screenH, r, transform);
}

std::optional<Rect2D> UiSystem::rectOf(const Object* o) const {
    auto it = index_.find(o);
    if (it == index_.end()) return std::nullopt;
    return items_[it->second].rect;
}

Object* UiSystem::blockerAt(glm::vec2 p) const {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        // A press earlier this frame may have hidden part of the layout.
        if (!it->object->activeInHierarchy()) continue;
        if (it->rect.contains(p) && blocks(it->object)) return it->object;
    }
    return nullptr;
}

Component* UiSystem::targetAt(glm::vec2 p) const {
    Object* o = blockerAt(p);
    // An image on a button's child (an icon, its caption panel) passes the press up to the button.
    for (; o; o = o->parent()) {
        if (Component* w = widgetOn(o)) {
            if (auto* b = dynamic_cast<Button*>(w); b && !b->interactable()) return nullptr;
            return w;
        }
    }
    return nullptr;
}

InputField* UiSystem::focused() const {
    InputField* f = focused_.get();
    return live(f) ? f : nullptr;
}

void UiSystem::focus(InputField* f) {
    if (focused_.get() == f) return;
    unfocus();
    focused_ = Ref<InputField>(f);
    caretClock_ = 0;
}

std::optional<Rect2D> UiSystem::textArea() const {
    const InputField* f = focused();
    return f ? rectOf(f->object()) : std::nullopt;
}

void UiSystem::unfocus() {
    InputField* f = focused();
    focused_ = nullptr;
    if (f) f->endEdit();
}

UiSystem::Contact* UiSystem::findContact(long long id, bool mouse) {
    for (Contact& c : contacts_)
        if (c.id == id && c.mouse == mouse) return &c;
    return nullptr;
}

void UiSystem::dragSlider(Component* target, glm::vec2 p) {
    auto* slider = dynamic_cast<Slider*>(target);
    if (!live(slider)) return;
    auto r = rectOf(slider->object());
    if (!r || r->w <= 0) return;
    const float t = std::clamp((p.x - r->x) / r->w, 0.0f, 1.0f);
    slider->setValue(slider->minValue() + t * (slider->maxValue() - slider->minValue()));
}

void UiSystem::contactDown(const Contact& down) {
    Contact c = down;
    Component* target = targetAt(c.position);
    c.target = Ref<Component>(target);
    keyFocus_ = nullptr;  // the pointer is back: no focus ring
    // A tap anywhere but the focused field ends its edit, as on a phone.
    if (auto* f = dynamic_cast<InputField*>(target)) {
        focus(f);
    } else if (focused()) {
        unfocus();
    }
    contacts_.push_back(c);
    dragSlider(target, c.position);
}

void UiSystem::contactMove(Contact& c) {
    dragSlider(c.target.get(), c.position);
}

void UiSystem::contactUp(const Contact& c) {
    Component* target = c.target.get();
    dragSlider(target, c.position);
    // A button fires when the finger comes up on the same button it went down on.
    if (auto* b = dynamic_cast<Button*>(target); b && targetAt(c.position) == b) b->press();
}

Component* UiSystem::keyFocus() const {
    Component* c = keyFocus_.get();
    return live(c) ? c : nullptr;
}

void UiSystem::navigate(bool arrowsKept) {
    layout(glm::vec2(Input::screenSize()));
    // What a tap could reach: live widgets whose own centre is not covered by a panel above them.
    struct Candidate {
        Component* widget;
        glm::vec2 centre;
    };
    std::vector<Candidate> candidates;
    for (const Item& item : items_) {
        Component* w = widgetOn(item.object);
        if (!live(w)) continue;
        const glm::vec2 centre(item.rect.x + item.rect.w / 2, item.rect.y + item.rect.h / 2);
        if (targetAt(centre) == w) candidates.push_back({w, centre});
    }
    const Candidate* current = nullptr;
    for (const Candidate& c : candidates)
        if (c.widget == keyFocus_.get()) current = &c;
    if (!current) keyFocus_ = nullptr;
    // The topmost button of a role: the last one laid out.
    auto topmost = [&](ButtonRole role) -> Button* {
        for (auto it = candidates.rbegin(); it != candidates.rend(); ++it)
            if (auto* b = dynamic_cast<Button*>(it->widget); b && b->role() == role) return b;
        return nullptr;
    };

    if (Input::pressed(Key::Escape)) {
        keyFocus_ = nullptr;
        if (Button* b = topmost(ButtonRole::Back)) b->press();
        return;
    }
    if (Input::pressed(Key::Enter)) {
        if (!current) {
            if (Button* b = topmost(ButtonRole::Confirm)) b->press();
        } else if (auto* b = dynamic_cast<Button*>(current->widget)) {
            b->press();
        } else if (auto* f = dynamic_cast<InputField*>(current->widget)) {
            focus(f);
        }
        return;
    }
    if (arrowsKept) {
        keyFocus_ = nullptr;
        return;
    }
    glm::vec2 dir(0);
    if (Input::pressed(Key::Up))
        dir = {0, -1};  // window pixels grow downwards
    else if (Input::pressed(Key::Down))
        dir = {0, 1};
    else if (Input::pressed(Key::Left))
        dir = {-1, 0};
    else if (Input::pressed(Key::Right))
        dir = {1, 0};
    if (dir == glm::vec2(0) || candidates.empty()) return;

    if (!current) {
        // The first press shows where the focus is: on the confirm button, else on the widget nearest the
        // middle of the screen, where a screen's main choices are (a corner holds its way back).
        Component* first = topmost(ButtonRole::Confirm);
        if (!first) {
            const glm::vec2 middle = glm::vec2(Input::screenSize()) / 2.0f;
            const Candidate* best = &candidates.front();
            for (const Candidate& c : candidates)
                if (glm::distance(c.centre, middle) < glm::distance(best->centre, middle)) best = &c;
            first = best->widget;
        }
        keyFocus_ = Ref<Component>(first);
        return;
    }
    if (auto* sl = dynamic_cast<Slider*>(current->widget); sl && dir.y == 0) {
        const float step = sl->wholeNumbers() ? 1.0f : (sl->maxValue() - sl->minValue()) / 10;
        sl->setValue(sl->value() + dir.x * step);
        return;
    }
    // The nearest widget that way, counting a step to the side twice as far as one straight on.
    const Candidate* best = nullptr;
    float bestScore = 0;
    for (const Candidate& c : candidates) {
        if (&c == current) continue;
        const glm::vec2 d = c.centre - current->centre;
        const float along = glm::dot(d, dir);
        if (along <= 1) continue;
        const float score = along + 2 * std::abs(dir.x * d.y - dir.y * d.x);
        if (!best || score < bestScore) {
            best = &c;
            bestScore = score;
        }
    }
    if (best) keyFocus_ = Ref<Component>(best->widget);
}

void UiSystem::addOverlay(std::weak_ptr<UiOverlay> overlay) {
    overlays_.push_back(std::move(overlay));
}

bool UiSystem::overlayModal() {
    std::erase_if(overlays_, [](const std::weak_ptr<UiOverlay>& o) { return o.expired(); });
    for (const auto& o : overlays_)
        if (auto p = o.lock(); p && p->modal()) return true;
    return false;
}

std::string UiSystem::overlayAt(glm::vec2 p, glm::vec2 screen) {
    overlayModal();  // drops the overlays whose owners are gone
    for (auto it = overlays_.rbegin(); it != overlays_.rend(); ++it)
        if (auto o = it->lock())
            if (std::string what = o->coverAt(p, screen); !what.empty()) return what;
    return {};
}

bool UiSystem::overlaysTakeInput() {
    if (overlays_.empty()) return false;
    const bool modal = overlayModal();
    std::vector<glm::vec2> presses;
    if (!Input::touches().empty()) {
        for (const Touch& t : Input::touches())
            if (t.began) presses.push_back(t.position);
    } else if (Input::pointerPressed()) {
        presses.push_back(Input::pointer());
    }
    bool taken = false;
    const glm::vec2 screen(Input::screenSize());
    for (glm::vec2 p : presses) {
        // Topmost first; a modal layer takes what reaches it, whatever it does with it.
        for (auto it = overlays_.rbegin(); it != overlays_.rend(); ++it) {
            auto o = it->lock();
            if (!o) continue;
            if (o->press(p, screen) || o->modal()) {
                taken = true;
                break;
            }
        }
    }
    if (!modal) return taken;  // a press a layer took is not the widgets'; the keys still are the game's
    // Keys go to the topmost modal layer: a keys-only player can close an ad or answer a form.
    for (Key k : {Key::Escape, Key::Enter}) {
        if (!Input::pressed(k)) continue;
        for (auto it = overlays_.rbegin(); it != overlays_.rend(); ++it) {
            auto o = it->lock();
            if (o && o->modal()) {
                o->key(k);
                break;
            }
        }
    }
    // The game under a modal layer sees nothing, and what it held lets go without a press.
    letGo();
    Input::holdForFrame();
    return true;
}

void UiSystem::letGo() {
    contacts_.clear();
    for (const Ref<Button>& b : held_)
        if (Button* p = b.get()) p->setHeld(false);
    held_.clear();
}

void UiSystem::beginFrame() {
    const bool arrowsKept = arrowsKept_;
    arrowsKept_ = false;
    // A full-screen ad or the consent form over the game takes its input, the keys included.
    if (overlaysTakeInput()) return;
    // Keys move the focus only on the frame they go down; a field being typed into keeps them.
    const bool arrows = Input::pressed(Key::Up) || Input::pressed(Key::Down) || Input::pressed(Key::Left) ||
                        Input::pressed(Key::Right);
    if (!focused() && (arrows || Input::pressed(Key::Enter) || Input::pressed(Key::Escape))) {
        navigate(arrowsKept);
    } else if (focused() && Input::pressed(Key::Escape)) {
        unfocus();
    }

    // Hit testing needs the layout only while something touches the screen; a frame without a
    // touch (every headless frame, most of a drive) skips it.
    const bool touching =
        !contacts_.empty() || Input::pointerPressed() || Input::pointerHeld() || !Input::touches().empty();
    if (!touching) {
        for (const Ref<Button>& b : held_)
            if (Button* p = b.get()) p->setHeld(false);
        held_.clear();
        if (focused_.get() && !focused()) focused_ = nullptr;
        if (InputField* f = focused()) typeInto(*f);
        return;
    }
    layout(glm::vec2(Input::screenSize()));

    // Touches when there are any (the pointer then only mirrors the first one), else the mouse.
    std::vector<Contact> ups;
    const auto& touches = Input::touches();
    if (!touches.empty()) {
        for (const Touch& t : touches) {
            if (t.began) contactDown({t.id, false, nullptr, t.position});
            if (Contact* c = findContact(t.id, false)) {
                c->position = t.position;
                if (!t.began) contactMove(*c);
                if (t.ended) ups.push_back(*c);
            }
        }
    } else {
        const glm::vec2 p = Input::pointer();
        if (Input::pointerPressed()) contactDown({0, true, nullptr, p});
        if (Contact* c = findContact(0, true)) {
            c->position = p;
            if (Input::pointerHeld()) contactMove(*c);
            if (Input::pointerReleased() || !Input::pointerHeld()) ups.push_back(*c);
        }
    }
    // Contacts whose touch vanished without an end (the backend lost it) just let go.
    std::erase_if(contacts_, [&](const Contact& c) {
        if (c.mouse) return !touches.empty();
        return std::none_of(touches.begin(), touches.end(), [&](const Touch& t) { return t.id == c.id; });
    });
    for (const Contact& c : ups) {
        contactUp(c);
        std::erase_if(contacts_, [&](const Contact& k) { return k.id == c.id && k.mouse == c.mouse; });
    }

    // Held: a contact that went down on the button and is still over it.
    for (const Ref<Button>& b : held_)
        if (Button* p = b.get()) p->setHeld(false);
    held_.clear();
    for (const Contact& c : contacts_) {
        auto* b = dynamic_cast<Button*>(c.target.get());
        if (!live(b)) continue;
        auto r = rectOf(b->object());
        if (r && r->contains(c.position)) {
            b->setHeld(true);
            held_.push_back(Ref<Button>(b));
        }
    }

    // Typing goes to the focused field.
    if (focused_.get() && !focused()) focused_ = nullptr;  // hidden or disabled: the edit just stops
    if (InputField* f = focused()) typeInto(*f);
}

void UiSystem::typeInto(InputField& f) {
    if (!Input::typedText().empty()) {
        f.appendText(Input::typedText());
        caretClock_ = 0;
    }
    // While the input method composes, its own keys (Backspace, Enter) edit the composition.
    if (!Input::composition().empty()) return;
    if (Input::pressed(Key::Backspace)) {
        f.deleteLastCharacter();
        caretClock_ = 0;
    }
    if (Input::pressed(Key::Enter)) unfocus();
}

void UiSystem::lateFrame() {
    caretClock_ += world_.clock().frameSeconds();
}

void UiSystem::beforeSceneUnload() {
    letGo();
    focused_ = nullptr;
}

void UiSystem::draw(Draw2D& d) {
    const glm::vec2 screen = d.screenSize();
    const float s = scale(screen);
    layout(screen);
    const bool caretOn = std::fmod(caretClock_, kCaretPeriod) < kCaretPeriod / 2;
    for (const Item& item : items_) {
        const Object* o = item.object;
        const Rect2D& r = item.rect;
        const Button* button = enabledComponent<Button>(o);
        const bool dimmed = button && !button->interactable();
        d.setTransform(item.transform);

        if (const Image* img = enabledComponent<Image>(o)) {
            glm::vec4 c = img->color();
            if (dimmed) {
                c = glm::vec4(glm::mix(glm::vec3(c), glm::vec3(0.5f), 0.5f), c.a * 0.5f);
            } else if (button && button->held()) {
                c = glm::vec4(glm::vec3(c) * 0.7f, c.a);
            }
            if (const Texture* t = img->texture()) {
                d.image(r, t, c);
            } else {
                d.rect(r, c);
            }
        }
        if (const Slider* sl = enabledComponent<Slider>(o)) {
            const float span = sl->maxValue() - sl->minValue();
            const float t = span != 0 ? std::clamp((sl->value() - sl->minValue()) / span, 0.0f, 1.0f) : 0.0f;
            const Rect2D track{r.x, r.y + r.h * 0.35f, r.w, r.h * 0.3f};
            d.rect(track, kTrack);
            d.rect({track.x, track.y, track.w * t, track.h}, kFill);
            d.rect({r.x + t * r.w - r.h / 2, r.y, r.h, r.h}, kHandle);
        }
        if (const InputField* f = enabledComponent<InputField>(o)) {
            if (!enabledComponent<Image>(o)) d.rect(r, kFieldBox);
            const float pad = kFieldPadding * s, size = kFieldFontSize * s;
            const Rect2D inner{r.x + pad, r.y, std::max(0.0f, r.w - 2 * pad), r.h};
            d.text(inner, f->text(), size, kFieldText, TextAlign::Left);
            float caretX = inner.x + d.measureText(f->text(), size).x;
            if (f == focused() && !Input::composition().empty()) {
                // The input method's text in the making, underlined after what is typed, its
                // cursor where the method puts it.
                const std::string& c = Input::composition();
                const float w = d.measureText(c, size).x;
                d.text({caretX, r.y, w + size, r.h}, c, size, kFieldText, TextAlign::Left);
                d.rect({caretX, r.y + (r.h + size) / 2, w, std::max(1.0f, 2 * s)}, kFieldText);
                caretX +=
                    d.measureText(c.substr(0, static_cast<std::size_t>(Input::compositionCursor())), size).x;
            }
            if (f == focused() && caretOn) {
                const float w = std::max(1.0f, 2 * s);
                d.rect({caretX, r.y + (r.h - size) / 2, w, size}, kFieldText);
            }
        }
        if (const Label* l = enabledComponent<Label>(o); l && !l->text().empty()) {
            glm::vec4 c = l->color();
            if (dimmed) c.a *= 0.5f;
            // Labels keep their English source (scripts read it); the player sees the translation.
            d.text(r, std::string(i18n::tr(l->text())), std::max(1.0f, l->fontSize()) * s, c, l->align());
        }
    }
    d.setTransform(glm::mat3(1));
    if (Component* f = keyFocus()) {
        if (auto r = rectOf(f->object())) {
            const float t = std::max(2.0f, 4 * s), g = t;  // ring thickness and its gap to the widget
            const Rect2D o{r->x - g - t, r->y - g - t, r->w + 2 * (g + t), r->h + 2 * (g + t)};
            d.rect({o.x, o.y, o.w, t}, kFocusRing);
            d.rect({o.x, o.y + o.h - t, o.w, t}, kFocusRing);
            d.rect({o.x, o.y, t, o.h}, kFocusRing);
            d.rect({o.x + o.w - t, o.y, t, o.h}, kFocusRing);
        }
    }
    std::erase_if(overlays_, [](const std::weak_ptr<UiOverlay>& o) { return o.expired(); });
    for (const auto& o : overlays_)
        if (auto p = o.lock()) p->draw(d);
    d.setTransform(glm::mat3(1));
}

}  // namespace kb
