#pragma once
// The UI at run time: lays the UiRect widgets out on the window, turns pointer and touches into
// presses, drags and typing at the start of a frame, and draws the widgets in the UI pass.
// docs/ui.md is the scene authors' reference for the layout rule, the order and what blocks touches.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/render/draw2d.hpp"
#include "engine/ui/overlay.hpp"

namespace kb {

class Button;
class InputField;

class UiSystem : public System {
public:
    // Takes in the widgets already enabled in the world.
    explicit UiSystem(World& world);

    // One laid-out object, in draw order (later items are over earlier ones).
    struct Item {
        Object* object = nullptr;
        Rect2D rect;  // window pixels, origin top left
        // How it is drawn: its own turn about Z about the rectangle's centre, after its parents'.
        // Hit testing uses the rectangle alone.
        glm::mat3 transform{1};
    };

    // Reference pixels to window pixels: the smaller of width / 1280 and height / 720, so the whole
    // reference canvas fits; the canvas then stretches along the longer side.
    static float scale(glm::vec2 screen);
    // Every active UI object laid out for a window of `screen` pixels, in draw and hit order.
    const std::vector<Item>& layout(glm::vec2 screen);
    // The object's rectangle from the last layout; nullopt when it was not laid out.
    std::optional<Rect2D> rectOf(const Object* o) const;

    // After layout(): the topmost object at p that takes or blocks touches, and the widget (button,
    // slider or input field) a press there goes to. A blocked press, or one on a button that is not
    // interactable, goes nowhere.
    Object* blockerAt(glm::vec2 p) const;
    Component* targetAt(glm::vec2 p) const;

    // The input field that has focus (typed text goes to it), or null.
    InputField* focused() const;
    // Takes focus away from the field, raising its onEndEdit.
    void unfocus();
    // Whether the window should show the on-screen keyboard / deliver typed text.
    bool wantsText() const { return focused() != nullptr; }
    // The focused field's rectangle in window pixels (for the input method's candidate list).
    std::optional<Rect2D> textArea() const;

    // Playing without a pointer: the arrow keys (a controller's d-pad) move a visible focus between the
    // widgets that a tap could reach, Enter presses the focused one (or, with none, the topmost
    // "confirm" button), Escape presses the topmost "back" button; left and right move a focused
    // slider. The widget with that focus, or null (a tap or a click takes it away).
    Component* keyFocus() const;
    // Something drives with the arrow keys this frame (the bus): next frame they do not move the focus.
    void keepArrows() { arrowsKept_ = true; }

    // Widgets join while they are enabled on an active object and leave when they are disabled or
    // destroyed; the layout starts from the canvases above them, never from the whole scene.
    void join(Component* widget);
    void leave(Component* widget);

    // Layers over the widgets, drawn and asked in the order added (the last one is on top). The UI
    // keeps them only while their owner does.
    void addOverlay(std::weak_ptr<UiOverlay> overlay);
    // Whether a modal overlay has the screen.
    bool overlayModal();
    // What the topmost overlay has at p (window pixels), empty when the widgets have it.
    std::string overlayAt(glm::vec2 p, glm::vec2 screen);

    SystemPhase phase() const override { return SystemPhase::Input; }
    void beginFrame() override;  // pointer, touches and typed text
    void lateFrame() override;   // the caret's clock
    void beforeSceneUnload() override;
    void draw(Draw2D& d);

private:
    // Offers this frame's presses to the overlays; true when the widgets get no input this frame.
    bool overlaysTakeInput();
    void letGo();
    // Typed text, Backspace and Enter for the focused field.
    void typeInto(InputField& f);
    // A pointer or touch that went down on the UI and has not come up yet.
    struct Contact {
        long long id = 0;
        bool mouse = false;
        Ref<Component> target;  // what it pressed, null when it landed on nothing that takes presses
        glm::vec2 position{0};
    };

    // An object holding joined widgets: how many, and how many of them are UiRects (only those make
    // an object a canvas, or put the objects under it inside one).
    struct Member {
        RawHandle object;
        int widgets = 0;
        int rects = 0;
    };
    void dropMember(std::size_t i);
    // The canvases above the joined widgets, in draw order.
    void findCanvases();
    void orderCanvases();
    bool hasJoinedRect(const Object* o) const;

    void visit(Object* o, bool inUi, float s, float screenH, glm::vec4 parentRect,
               const glm::mat3& parentTransform);
    void contactDown(const Contact& c);
    void contactMove(Contact& c);
    void contactUp(const Contact& c);
    void dragSlider(Component* target, glm::vec2 p);
    void focus(InputField* f);
    Contact* findContact(long long id, bool mouse);
    void navigate(bool arrowsKept);

    World& world_;
    std::vector<Member> members_;
    std::unordered_map<std::uint64_t, std::size_t> memberAt_;  // by the object's handle
    std::unordered_set<std::uint64_t> joined_;                 // the widgets' handles
    std::vector<Object*> canvases_;
    // Where the canvases' root objects stand among the world's roots. Roots only change places when
    // one is moved (which touches its transform), marked persistent, or a scene loads.
    std::vector<std::tuple<std::uint64_t, std::uint64_t, bool>> rootStamp_;
    std::uint64_t rootLoads_ = ~0ull;
    std::unordered_map<std::uint64_t, std::size_t> rootPlace_;
    std::vector<Item> items_;
    std::unordered_map<const Object*, std::size_t> index_;
    std::vector<Contact> contacts_;
    std::vector<Ref<Button>> held_;
    Ref<InputField> focused_;
    Ref<Component> keyFocus_;
    bool arrowsKept_ = false;
    double caretClock_ = 0;  // unscaled seconds since focus or the last edit
    std::vector<std::weak_ptr<UiOverlay>> overlays_;
};

}  // namespace kb
