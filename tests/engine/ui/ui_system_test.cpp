/*
 * Drives the UI system as a player would: each test places widgets in a world, feeds pointer,
 * touch, key and text events through Input, runs a frame, and looks at widget state, laid-out
 * rectangles or recorded draw calls. UiScene holds the world and the helpers, and buttons, sliders
 * and fields are bound to a Probe whose call list shows what fired and in what order. Events have
 * to be reported between Input::beginFrame() and the world's frame. Tests that change the scene
 * between cases either build a new UiScene or undo the change, since pointer, focus and held state
 * carry over from frame to frame.
 */
#include "engine/ui/ui_system.hpp"
#include "engine/core/field_json.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "engine/platform/input.hpp"
#include "engine/ui/widgets.hpp"
#include "tests/engine/ui/probe.hpp"
#include "tests/support/engine_guards.hpp"

namespace kb {

// Compares without a tolerance, so the expected rectangles must come out exact in float. It stands
// in kb, beside Rect2D, and not in the unnamed namespace, so that GoogleTest's templates find it
// by argument-dependent lookup.
inline bool operator==(const Rect2D& a, const Rect2D& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
// Lets a failed EXPECT_EQ print the numbers of both rectangles; it is found the same way as the
// comparison above.
inline std::ostream& operator<<(std::ostream& os, const Rect2D& r) {
    return os << "{" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}";
}

namespace {

using test::Probe;
using Calls = std::vector<std::string>;

// A fresh world with a full-screen canvas on a 1280 x 720 window, where reference pixels are window
// pixels. place() positions a rectangle by its top-left corner inside its parent, as a tester reads
// the screen. Each button calls SetName with its own name when it fires.
struct UiScene {
    UiScene() {
        registerUiTypes();
        test::registerProbeTypes();
        w.clock().setFixedFrameStep(1.0 / 60);
        canvas = w.createObject("Canvas");
        w.addComponent<UiRect>(canvas);
        // The Probe sits on an object of its own outside the canvas, so it takes no part in layout
        // or hit testing and survives whatever a test does to the widgets.
        probe = w.addComponent<Probe>(w.createObject("Controller"));
        // Borrowed from the world, which makes the system on this first request.
        ui = &w.system<UiSystem>();
    }
    // Offsets are left, bottom, right, top, measured upwards from the anchor, while x and y here
    // run down from the parent's top-left corner; hence the signs. A widget at (100, 100) of 200 x
    // 100 gets offsets {100, -200, 300, -100} from an anchor at the top left.
    Object* place(const std::string& name, Object* parent, float x, float y, float width, float height,
                  int order = 0) {
        Object* o = w.createObject(name, parent);
        auto* r = w.addComponent<UiRect>(o);
        r->setAnchors({0, 1, 0, 1});
        r->setOffsets({x, -y - height, x + width, -y});
        r->setOrder(order);
        return o;
    }
    Button* button(const std::string& name, Object* parent, float x, float y, float width, float height,
                   int order = 0) {
        Object* o = place(name, parent, x, y, width, height, order);
        // The image gives the button its drawn box, and it blocks touches by itself, so a test
        // that wants the button out of the way must disable both.
        w.addComponent<Image>(o)->setColor({0.2f, 0.4f, 0.8f, 1});
        auto* b = w.addComponent<Button>(o);
        b->onClick() = {bind<OperationBinding>("SetName", name)};
        return b;
    }
    // Binds to the Probe and fails the test with the reason if the binding is refused; otherwise a
    // misspelt operation would show up only as a call that never comes. The default nullptr
    // becomes a null json, which means no argument, as a slider or an input field needs.
    template <class B>
    B bind(const std::string& op, const nlohmann::json& arg = nullptr) {
        B b;
        BindProblem problem;
        EXPECT_TRUE(b.bind(probe->object(), "Probe", op, arg, &problem)) << problem.reason;
        return b;
    }

    // One frame with whatever the backend reports for it.
    void frame(const std::function<void()>& events = {}) {
        // The order matters: beginFrame() opens the frame's input, the events fill it, and the
        // world's frame then acts on it.
        Input::beginFrame();
        if (events) events();
        w.frame(1.0 / 60);
    }
    // The button state holds until it is reported otherwise, so a tap takes two calls, first with
    // true and then with false at the same point.
    void pointer(glm::vec2 p, bool down) {
        frame([&] { Input::setPointer(p, down); });
    }

    test::QuietLog quietLog;
    test::InputGuard input;
    World w;
    Object* canvas = nullptr;
    Probe* probe = nullptr;
    UiSystem* ui = nullptr;
};

// Inherits the scene, so that test bodies reach w, canvas and the helpers directly. Table tests
// that need a clean start per case make further UiScenes of their own.
class UiSystemTest : public ::testing::Test, public UiScene {};

// ---- layout -----------------------------------------------------------------------------------------

TEST_F(UiSystemTest, LayoutScalesByTheSmallerSideAndStretchesAnchors) {
    auto anchored = [&](const char* name, Object* parent, glm::vec4 anchors, glm::vec4 offsets) {
        Object* o = w.createObject(name, parent);
        auto* r = w.addComponent<UiRect>(o);
        r->setAnchors(anchors);
        r->setOffsets(offsets);
        return o;
    };
    // Anchored to the top-right corner: on 1280 x 720 it runs from 1280 - 100 = 1180 to the right
    // edge and 50 down from the top.
    Object* corner = anchored("Corner", canvas, {1, 1, 1, 1}, {-100, -50, 0, 0});
    // Stretched between the left and right edges at the bottom, 10 in from each side: 1280 - 20 =
    // 1260 wide and 40 high.
    Object* bar = anchored("Bar", canvas, {0, 0, 1, 0}, {10, 0, -10, 40});
    Object* centre = anchored("Centre", canvas, {0.5f, 0.5f, 0.5f, 0.5f}, {-100, -50, 100, 50});
    Object* fill = w.createObject("Fill", centre);  // no UiRect: fills its parent
    w.addComponent<Image>(fill);
    Object* outside = w.createObject("NotUi");  // no canvas above it: not UI at all
    w.addComponent<Image>(outside);

    struct Case {
        glm::vec2 screen;
        float scale;
        Rect2D corner, bar, centre;
    };
    // The scale is the smaller of width / 1280 and height / 720. For 2400 x 1080 these are 1.875
    // and 1.5, so 1.5; for 1024 x 768 they are 0.8 and about 1.07, so 0.8. Offsets are multiplied
    // by it and anchors are not: the corner on the tablet starts at 1024 - 100 * 0.8 = 944.
    const Case cases[] = {
        {{1280, 720}, 1, {1180, 0, 100, 50}, {10, 680, 1260, 40}, {540, 310, 200, 100}},
        {{2560, 1440}, 2, {2360, 0, 200, 100}, {20, 1360, 2520, 80}, {1080, 620, 400, 200}},
        // A long phone: the height decides, the canvas widens.
        {{2400, 1080}, 1.5f, {2250, 0, 150, 75}, {15, 1020, 2370, 60}, {1050, 465, 300, 150}},
        // A tablet: the width decides, the canvas grows taller.
        {{1024, 768}, 0.8f, {944, 0, 80, 40}, {8, 736, 1008, 32}, {432, 344, 160, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.screen.x << " x " << c.screen.y);
        EXPECT_FLOAT_EQ(UiSystem::scale(c.screen), c.scale);
        ui->layout(c.screen);
        EXPECT_EQ(ui->rectOf(canvas), (Rect2D{0, 0, c.screen.x, c.screen.y}));
        EXPECT_EQ(ui->rectOf(corner), c.corner);
        EXPECT_EQ(ui->rectOf(bar), c.bar);
        EXPECT_EQ(ui->rectOf(centre), c.centre);
        // The image without a rectangle of its own gets exactly its parent's.
        EXPECT_EQ(ui->rectOf(fill), c.centre);
        // No value at all, as opposed to an empty rectangle at the origin.
        EXPECT_EQ(ui->rectOf(outside), std::nullopt);
    }
}

// ---- hit testing ------------------------------------------------------------------------------------

TEST_F(UiSystemTest, PressGoesToTheTopmostWidgetThatTakesIt) {
    struct Case {
        const char* name;
        std::function<void(UiScene&)> change;
        glm::vec2 at;
        const char* target;  // nullptr: nothing takes the press
    };
    auto find = [](UiScene& t, const char* path) { return t.w.find(std::string("Canvas/") + path); };
    // The points rely on the buttons made in the loop below. x = 275 lies in both Left (100 to
    // 300) and Right (250 to 450), and Low and High cover the same area. Child spans 850 to 950
    // inside Parent (800 to 1000), and the icon 960 to 990.
    const Case cases[] = {
        {"alone", nullptr, {120, 150}, "Left"},
        {"later sibling over earlier", nullptr, {275, 150}, "Right"},
        {"order over sibling position", nullptr, {600, 150}, "Low"},
        {"child over parent", nullptr, {900, 150}, "Parent/Child"},
        {"parent around its child", nullptr, {820, 150}, "Parent"},
        {"an icon passes the press to its button", nullptr, {975, 135}, "Parent"},
        {"nothing there", nullptr, {50, 50}, nullptr},
        {"inactive is not there",
         [&](UiScene& t) { find(t, "Right")->setActive(false); },
         {275, 150},
         "Left"},
        {"not interactable still blocks",
         [&](UiScene& t) { find(t, "Right")->getComponent<Button>()->setInteractable(false); },
         {275, 150},
         nullptr},
        {"a disabled button's image still blocks",
         [&](UiScene& t) { find(t, "Right")->getComponent<Button>()->setEnabled(false); },
         {275, 150},
         nullptr},
        {"disabled button and image are not there",
         [&](UiScene& t) {
             // Either of the two left enabled would still take or block the press, so both are
             // switched off before Left can be reached.
             find(t, "Right")->getComponent<Button>()->setEnabled(false);
             find(t, "Right")->getComponent<Image>()->setEnabled(false);
         },
         {275, 150},
         "Left"},
        {"a panel on top blocks",
         [&](UiScene& t) { t.w.addComponent<Image>(t.place("Panel", t.canvas, 0, 0, 1280, 720, 10)); },
         {120, 150},
         nullptr},
        {"a see-through image lets the press through",
         [&](UiScene& t) {
             // Order 10 puts the panel above Low, whose order is 5; without
             // setBlocksTouches(false) it would block as in the case before.
             t.w.addComponent<Image>(t.place("Panel", t.canvas, 0, 0, 1280, 720, 10))
                 ->setBlocksTouches(false);
         },
         {120, 150},
         "Left"},
        {"a label does not block",
         [&](UiScene& t) {
             t.w.addComponent<Label>(t.place("Caption", t.canvas, 0, 0, 1280, 720, 10))->setText("Hello");
         },
         {120, 150},
         "Left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiScene t;
        t.button("Left", t.canvas, 100, 100, 200, 100);
        t.button("Right", t.canvas, 250, 100, 200, 100);
        // Made before High, so by position alone High would win; the order of 5 lifts Low over it.
        t.button("Low", t.canvas, 500, 100, 200, 100, 5);
        t.button("High", t.canvas, 500, 100, 200, 100);
        Button* parent = t.button("Parent", t.canvas, 800, 100, 200, 100);
        t.button("Child", parent->object(), 50, 0, 100, 100);
        t.w.addComponent<Image>(t.place("Icon", parent->object(), 160, 20, 30, 30));
        // Applied when the widgets are all there, because the changes look them up by path.
        if (c.change) c.change(t);

        // Laid out after the change, so that targetAt() answers for the scene as it is now.
        t.ui->layout({1280, 720});
        Component* hit = t.ui->targetAt(c.at);
        EXPECT_EQ(hit ? hit->object()->path() : "none",
                  c.target ? std::string("Canvas/") + c.target : "none");

        // The same through the pointer: a tap fires that button only.
        t.pointer(c.at, true);
        t.pointer(c.at, false);
        // The part after the last slash, which is the name the button was bound with:
        // "Parent/Child" gives "Child". For "Left" rfind() returns npos, and npos + 1 wraps to 0,
        // so the whole name is kept.
        const std::string leaf =
            c.target ? std::string(c.target).substr(std::string(c.target).rfind('/') + 1) : "";
        // A blocked press must reach no button, not even one that lies underneath, so the list is
        // empty whenever there is no target.
        EXPECT_EQ(t.probe->calls, c.target ? Calls{"SetName " + leaf} : Calls{});
    }
}

// ---- buttons ----------------------------------------------------------------------------------------

TEST_F(UiSystemTest, ButtonFiresOnReleaseOverItAndIsHeldWhileDownOnIt) {
    struct Case {
        const char* name;
        std::vector<glm::vec2> moves;  // pointer positions while down, after going down at (150, 150)
        glm::vec2 release;
        bool fires;
    };
    const Case cases[] = {
        {"tap", {}, {150, 150}, true},
        {"slide within", {{110, 110}}, {290, 190}, true},
        {"slide off and let go", {{400, 150}}, {400, 150}, false},
        {"slide off and back", {{400, 150}, {160, 150}}, {160, 150}, true},
    };
    // One button serves all the cases. Each ends with the pointer up, so the next can start with a
    // new press.
    Button* b = button("Play", canvas, 100, 100, 200, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        probe->calls.clear();
        pointer({150, 150}, true);
        EXPECT_TRUE(b->held());
        EXPECT_THAT(probe->calls, ::testing::IsEmpty()) << "a press alone does not fire";
        for (glm::vec2 m : c.moves) {
            pointer(m, true);
            // The button is held while the pointer is over it, not from press to release: at (400,
            // 150) it lets go, and back at (160, 150) it is held again without a new press.
            EXPECT_EQ(b->held(), ui->rectOf(b->object())->contains(m));
        }
        pointer(c.release, false);
        EXPECT_FALSE(b->held());
        // What counts is where the pointer is let go: back inside it fires once, outside not at
        // all.
        EXPECT_EQ(probe->calls, c.fires ? Calls{"SetName Play"} : Calls{});
    }
}

TEST_F(UiSystemTest, EachTouchHoldsItsOwnButton) {
    Button* steer = button("SteerLeft", canvas, 50, 500, 150, 150);
    Button* gas = button("Accelerate", canvas, 1080, 500, 150, 150);

    // The ids 7 and 9 tell the fingers apart. They are neither 0 nor consecutive, so code that
    // used them as positions in a list would fail.
    frame([] { Input::touchDown(7, {100, 560}); });
    frame([] { Input::touchDown(9, {1150, 560}); });
    EXPECT_TRUE(steer->held());
    EXPECT_TRUE(gas->held());

    // Lifting the first finger fires its own button and leaves the other held.
    frame([] { Input::touchUp(7, {100, 560}); });
    EXPECT_FALSE(steer->held());
    EXPECT_TRUE(gas->held());
    EXPECT_EQ(probe->calls, Calls{"SetName SteerLeft"});

    // A button that stops taking taps lets go at once, though the finger stays.
    gas->setInteractable(false);
    // Checked with no frame in between: held() must take account of the change itself and not wait
    // for the next input.
    EXPECT_FALSE(gas->held());
    gas->setInteractable(true);
    frame([] { Input::touchMove(9, {1151, 560}); });
    // The finger was down all the time, so its press still belongs to this button and is honoured
    // again once the button takes taps.
    EXPECT_TRUE(gas->held());
    // Hidden while the finger is still down, so the release comes over a button that is no longer
    // there.
    gas->object()->setActive(false);
    frame([] { Input::touchUp(9, {1151, 560}); });
    EXPECT_FALSE(gas->held());
    EXPECT_EQ(probe->calls, Calls{"SetName SteerLeft"}) << "a hidden button does not fire";
}

TEST_F(UiSystemTest, TapWithinOneFrameFiresOnce) {
    button("Play", canvas, 100, 100, 200, 100);
    // A fast tap may start and end between two frames. A system that looked only at the state at
    // the end of the frame would see no press.
    frame([] {
        Input::touchDown(1, {150, 150});
        Input::touchUp(1, {150, 150});
    });
    // A further frame without events, to show that the tap is not handled a second time.
    frame();
    EXPECT_EQ(probe->calls, Calls{"SetName Play"});
}

// ---- sliders ----------------------------------------------------------------------------------------

TEST_F(UiSystemTest, SliderFollowsTheDragAlongItsWidth) {
    // Spans x from 100 to 500. With a range of 0 to 10, x = 200 is (200 - 100) / 400 = 0.25 of the
    // way and gives 2.5, and x = 420 gives 8. 700 and -50 lie past the ends and give 10 and 0.
    auto* s = w.addComponent<Slider>(place("Music", canvas, 100, 300, 400, 40));
    s->setRange(0, 10);
    s->onValueChanged() = {bind<ValueBinding>("SetLevel")};
    struct Step {
        float x;
        bool down;
        float value;
    };
    // Down at a quarter, drag past both ends, let go at 80%, then the pointer moves on unheeded.
    const Step steps[] = {
        {200, true, 2.5f}, {700, true, 10}, {-50, true, 0}, {420, false, 8}, {150, false, 8}};
    for (const Step& st : steps) {
        SCOPED_TRACE(st.x);
        pointer({st.x, 320}, st.down);
        EXPECT_FLOAT_EQ(s->value(), st.value);
    }
    // Four calls for five steps: the release at 420 still sets the value and reports it, and the
    // move after it changes nothing. The texts are made with to_string() on floats, as the Probe
    // makes them, so the digits agree.
    EXPECT_EQ(probe->calls, (Calls{"SetLevel " + std::to_string(2.5f), "SetLevel " + std::to_string(10.0f),
                                   "SetLevel " + std::to_string(0.0f), "SetLevel " + std::to_string(8.0f)}));

    // A drag that starts off the slider does not move it when it crosses it.
    pointer({150, 600}, true);
    // x = 300 is the middle and would give 5 if the slider took the drag; the press began at y =
    // 600, below it, so the value stays 8.
    pointer({300, 320}, true);
    pointer({300, 320}, false);
    EXPECT_FLOAT_EQ(s->value(), 8);
}

// ---- input fields -----------------------------------------------------------------------------------

TEST_F(UiSystemTest, InputFieldTakesFocusAndTyping) {
    auto* f = w.addComponent<InputField>(place("Name", canvas, 100, 100, 400, 60));
    // Counted in characters, not bytes: the text that reaches the limit below has six characters
    // in ten bytes.
    f->setCharacterLimit(6);
    f->onEndEdit() = {bind<TextBinding>("SetName")};
    auto type = [&](const std::string& text) { frame([&] { Input::addText(text); }); };
    // Press and release go in separate frames, so that the next use of the same key is a new
    // press.
    auto key = [&](Key k) {
        frame([&] { Input::setKey(k, true); });
        frame([&] { Input::setKey(k, false); });
    };

    type("Bo");
    EXPECT_EQ(f->text(), "") << "typing before a tap goes nowhere";
    pointer({200, 130}, true);
    pointer({200, 130}, false);
    EXPECT_EQ(ui->focused(), f);
    EXPECT_TRUE(ui->wantsText());

    // Three characters in four bytes. Removing only the last byte would leave half a character at
    // the end.
    type("Zoë");
    key(Key::Backspace);
    EXPECT_EQ(f->text(), "Zo") << "backspace takes the whole two-byte ë";
    type("é \xF0\x9F\x9A\x8C!!");  // past the limit of six characters
    // Z, o, é, the space, the four-byte character and one "!" make six; the second "!" is dropped,
    // and what fitted before it is kept.
    EXPECT_EQ(f->text(), "Zoé \xF0\x9F\x9A\x8C!");
    EXPECT_THAT(probe->calls, ::testing::IsEmpty()) << "no end of edit while typing";

    key(Key::Enter);
    // Ending the edit calls the operation once with the finished text as its argument, and gives
    // up the focus.
    EXPECT_EQ(probe->calls, Calls{"SetName Zoé \xF0\x9F\x9A\x8C!"});
    EXPECT_EQ(ui->focused(), nullptr);
    // With the focus gone, typed text is no longer taken.
    type("x");
    EXPECT_EQ(f->text(), "Zoé \xF0\x9F\x9A\x8C!");

    // A tap elsewhere ends the edit too.
    probe->calls.clear();
    pointer({200, 130}, true);
    pointer({200, 130}, false);
    // Removes the "!", so the text reported at the end of this edit differs from the one reported
    // before.
    key(Key::Backspace);
    // Outside the field, which ends at x = 500 and y = 160.
    pointer({900, 600}, true);
    pointer({900, 600}, false);
    EXPECT_EQ(ui->focused(), nullptr);
    EXPECT_EQ(probe->calls, Calls{"SetName Zoé \xF0\x9F\x9A\x8C"});
}

TEST_F(UiSystemTest, AnInputMethodsCompositionIsShownAndItsKeysEditNothingUntilItCommits) {
    auto* f = w.addComponent<InputField>(place("Name", canvas, 100, 100, 400, 60));
    pointer({200, 130}, true);
    pointer({200, 130}, false);
    ASSERT_EQ(ui->focused(), f);
    ASSERT_TRUE(ui->textArea().has_value());
    frame([] { Input::addText("Jo "); });
    // Composing (the cursor after the first of two characters), with the method's own Backspace.
    frame([] {
        // The cursor is a byte position: each of these characters takes three bytes in UTF-8, so 3
        // is the boundary between them.
        Input::setComposition("とう", 3);
        Input::setKey(Key::Backspace, true);
    });
    // Releases the key with the composition still open, so the Backspace after the commit is a new
    // press.
    frame([] { Input::setKey(Key::Backspace, false); });
    EXPECT_EQ(f->text(), "Jo ") << "the composition's Backspace is the input method's";
    RecordingDraw2D d;
    ui->draw(d);
    std::vector<std::string> texts;
    // Keeps the texts only; the field's box and caret are drawn too and do not matter here.
    for (const auto& c : d.calls)
        if (c.kind == "text") texts.push_back(c.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Jo ", "とう"})) << "the typed text, then what is composed";
    // Committed: the characters are typed and the composition is gone.
    frame([] { Input::addText("東京"); });
    // The committed text goes in where the composition was shown, after what had been typed
    // before.
    EXPECT_EQ(f->text(), "Jo 東京");
    EXPECT_EQ(Input::composition(), "");
    frame([] { Input::setKey(Key::Backspace, true); });
    // Takes off one whole character, three bytes of it.
    EXPECT_EQ(f->text(), "Jo 東") << "Backspace edits the field again";
}

// ---- canvases ---------------------------------------------------------------------------------------

TEST_F(UiSystemTest, CanvasesAreFoundAndOrderedAsTheSceneHoldsThem) {
    // The UI keeps track of its canvases instead of walking the scene; whatever is done to the
    // scene, the layout holds what a walk of the whole scene would find, in the same order.
    struct Case {
        const char* name;
        // build makes the scene before the first layout and change alters it afterwards. A null
        // change means that the first layout is already the one to check.
        std::function<void(UiScene&)> build, change;  // the layout is taken between the two as well
        std::vector<std::string> laidOut;
    };
    // An object with a UiRect and no UI above it is a canvas; given a parent inside a canvas it
    // would be part of that one.
    auto canvasAt = [](UiScene& t, const char* name, int order = 0, Object* parent = nullptr) {
        Object* o = t.w.createObject(name, parent);
        t.w.addComponent<UiRect>(o)->setOrder(order);
        return o;
    };
    auto find = [](UiScene& t, const char* path) { return t.w.find(path); };
    const Case cases[] = {
        {"roots by order, the scene's before persistent ones",
         [&](UiScene& t) {
             // Top has the highest order and comes last although it is made first. The other three
             // share order 0: Canvas and Later belong to the scene and precede Kept, which is made
             // before Later but is persistent.
             canvasAt(t, "Top", 5);
             t.w.markPersistent(canvasAt(t, "Kept"));
             canvasAt(t, "Later");
         },
         nullptr,
         {"Canvas", "Later", "Kept", "Top"}},
        {"canvases inside an object that is not UI go by its place, then by their order",
         [&](UiScene& t) {
             // Board's order of -1 puts it before Sign, its neighbour in Street, but not before
             // Canvas: order is compared among the canvases of one parent, and the group keeps
             // Street's place. Street and Lamp are not UI and are not listed.
             Object* street = t.w.createObject("Street");
             t.w.createObject("Lamp", street);
             canvasAt(t, "Sign", 0, street);
             canvasAt(t, "Board", -1, street);
             canvasAt(t, "Later");
         },
         nullptr,
         {"Canvas", "Street/Board", "Street/Sign", "Later"}},
        {"moved into another canvas, a canvas is part of it",
         [&](UiScene& t) {
             // As a root, Top is last because of its order. Moved under Canvas it is laid out with
             // Canvas's content, and so before Later.
             canvasAt(t, "Top", 5);
             canvasAt(t, "Later");
         },
         [&](UiScene& t) { t.w.setParent(find(t, "Top"), t.canvas, false); },
         {"Canvas", "Canvas/Top", "Later"}},
        {"moved out to the root, a panel is a canvas after the others",
         [&](UiScene& t) {
             // First laid out as a child of Canvas, so the move must both take it out there and
             // add it as a canvas of its own.
             t.place("Panel", t.canvas, 0, 0, 10, 10);
             canvasAt(t, "Later");
         },
         [&](UiScene& t) { t.w.setParent(find(t, "Canvas/Panel"), nullptr, false); },
         {"Canvas", "Later", "Panel"}},
        {"a root moved to the end of the roots is drawn last",
         [&](UiScene& t) { canvasAt(t, "Later"); },
         [&](UiScene& t) { t.w.setParent(t.canvas, nullptr, false); },
         {"Later", "Canvas"}},
        {"hidden, or waiting to be destroyed, a canvas is not there",
         [&](UiScene& t) {
             canvasAt(t, "Top", 5);
             canvasAt(t, "Later");
         },
         [&](UiScene& t) {
             find(t, "Later")->setActive(false);
             // No frame runs before the second layout, so the object is still waiting to be
             // destroyed and must be left out already.
             t.w.destroy(find(t, "Top"));
         },
         {"Canvas"}},
        {"shown again, it is back in its place",
         [&](UiScene& t) {
             canvasAt(t, "Later");
             // Hidden before the first layout, which therefore lists only Later. Shown again,
             // Canvas must come first, not after what was found before it.
             t.canvas->setActive(false);
         },
         [&](UiScene& t) { t.canvas->setActive(true); },
         {"Canvas", "Later"}},
        {"a canvas whose UiRect is disabled still lays out what it holds",
         [&](UiScene& t) {
             Object* sign = canvasAt(t, "Sign");
             // The disabled rectangle still marks Sign as a canvas, so Sign and the icon in it are
             // both expected in the layout.
             sign->getComponent<UiRect>()->setEnabled(false);
             t.w.addComponent<Image>(t.w.createObject("Icon", sign));
         },
         nullptr,
         {"Canvas", "Sign", "Sign/Icon"}},
        {"an image not under a canvas is not UI, until it has one",
         [&](UiScene& t) { t.w.addComponent<Image>(t.w.createObject("Loose")); },
         [&](UiScene& t) { t.w.setParent(find(t, "Loose"), t.canvas, false); },
         {"Canvas", "Canvas/Loose"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiScene t;
        c.build(t);
        auto laidOut = [&] {
            std::vector<std::string> paths;
            for (const auto& item : t.ui->layout({1280, 720})) paths.push_back(item.object->path());
            return paths;
        };
        // Taken even when there is a change to come: the second layout then starts from what the
        // system already keeps, and a canvas that was not updated shows up.
        const std::vector<std::string> before = laidOut();
        if (!c.change) {
            EXPECT_EQ(before, c.laidOut);
            continue;
        }
        c.change(t);
        EXPECT_EQ(laidOut(), c.laidOut);
    }

    // A UI made after its widgets takes them in.
    World w;
    // This world hides the fixture's and has no UI system yet. The widgets are added to an
    // inactive object that is shown afterwards, so the system must find them when it is made,
    // without having seen any of it happen.
    Object* sign = w.createObject("Sign");
    sign->setActive(false);
    w.addComponent<UiRect>(sign)->setEnabled(false);  // a disabled rectangle makes no UI of its own
    w.addComponent<Image>(w.createObject("Icon", sign));
    sign->setActive(true);
    // Guards the point of this part: if adding widgets made the system, the line below would not
    // test a late start.
    ASSERT_EQ(w.findSystem<UiSystem>(), nullptr);
    // The request makes the system, and its first layout must hold both Sign and the Icon in it.
    EXPECT_EQ(w.system<UiSystem>().layout({1280, 720}).size(), 2u);
}

// ---- drawing ----------------------------------------------------------------------------------------

TEST_F(UiSystemTest, DrawsAPanelWithItsLabelAndButtonInOrder) {
    Object* panel = place("Panel", canvas, 100, 100, 600, 400);
    w.addComponent<Image>(panel)->setColor({0, 0, 0, 0.5f});
    auto* title = w.addComponent<Label>(place("Title", panel, 0, 0, 600, 80));
    title->setText("Paused");
    Button* resume = button("Resume", panel, 200, 200, 200, 80);
    w.addComponent<Label>(resume->object())->setText("Resume");
    // Its label must not be drawn: the four calls expected below leave no room for a fifth.
    Object* hidden = place("Hidden", panel, 0, 0, 10, 10);
    w.addComponent<Label>(hidden)->setText("never");
    hidden->setActive(false);

    struct Case {
        const char* name;
        glm::vec2 screen;
        std::function<void()> change;
        glm::vec4 buttonColor, captionColor;
    };
    const glm::vec4 blue{0.2f, 0.4f, 0.8f, 1};
    // Pressed multiplies the colour by 0.7: 0.2, 0.4, 0.8 become 0.14, 0.28, 0.56, and the caption
    // is left alone. Not interactable goes halfway to a grey of 0.5 and halves the alpha: (0.2 +
    // 0.5) / 2 = 0.35. The caption then keeps its white and loses half its alpha.
    const Case cases[] = {
        {"normal", {1280, 720}, nullptr, blue, {1, 1, 1, 1}},
        {"twice the size", {2560, 1440}, nullptr, blue, {1, 1, 1, 1}},
        {"pressed",
         {1280, 720},
         [&] {
             // Inside Resume, which lies at 200, 200 in a panel at 100, 100 and so covers 300 to
             // 500 by 300 to 380.
             pointer({350, 330}, true);
         },
         {0.14f, 0.28f, 0.56f, 1},
         {1, 1, 1, 1}},
        {"not interactable",
         {1280, 720},
         [&] { resume->setInteractable(false); },
         {0.35f, 0.45f, 0.65f, 0.5f},
         {1, 1, 1, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.change) c.change();
        RecordingDraw2D d(c.screen);
        ui->draw(d);
        // The rectangles below are written for 1280 x 720; on the window of twice the size each
        // number doubles.
        const float s = c.screen.x / 1280;
        // Calls are indexed up to 3 from here on, so a shorter list has to stop the test.
        ASSERT_EQ(d.calls.size(), 4u);
        const char* kinds[] = {"rect", "text", "rect", "text"};
        const Rect2D rects[] = {
            {100, 100, 600, 400}, {100, 100, 600, 80}, {300, 300, 200, 80}, {300, 300, 200, 80}};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(d.calls[i].kind, kinds[i]) << i;
            EXPECT_EQ(d.calls[i].rect,
                      (Rect2D{rects[i].x * s, rects[i].y * s, rects[i].w * s, rects[i].h * s}))
                << i;
        }
        EXPECT_EQ(d.calls[1].text, "Paused");
        EXPECT_EQ(d.calls[3].text, "Resume");
        for (int k = 0; k < 4; ++k) {
            // Compared with a tolerance, since the tints are products and sums of floats such as
            // 0.2f.
            EXPECT_NEAR(d.calls[2].color[k], c.buttonColor[k], 1e-5) << k;
            EXPECT_NEAR(d.calls[3].color[k], c.captionColor[k], 1e-5) << k;
        }
        // Undoes the case for the next one. Letting go over the pressed button fires it, which is
        // why the calls are cleared afterwards.
        pointer({350, 330}, false);
        resume->setInteractable(true);
        probe->calls.clear();
    }
}

TEST_F(UiSystemTest, ATurnedWidgetDrawsTurnedAboutItsCentreAndItsChildrenTurnWithIt) {
    // A steering wheel turned a quarter to the left, a mark at its top, and a knob on the mark turned
    // a quarter back on its own. Points of each rectangle are followed to where they are drawn.
    Object* wheel = place("Wheel", canvas, 500, 200, 200, 200);  // centre (600, 300)
    w.addComponent<Image>(wheel);
    w.addComponent<Label>(wheel)->setText("Wheel");
    // A positive angle about z turns counter-clockwise as seen on the screen, although y grows
    // downwards in the rectangles.
    wheel->setLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    Object* mark = place("Mark", wheel, 90, 0, 20, 40);  // centre (600, 220)
    w.addComponent<Image>(mark);
    Object* knob = place("Knob", mark, 0, 0, 20, 20);  // centre (600, 210)
    w.addComponent<Image>(knob);
    knob->setLocalRotation(glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 0, 1)));
    Object* still = place("Still", canvas, 0, 0, 100, 100);
    w.addComponent<Image>(still);

    RecordingDraw2D d;
    ui->draw(d);
    ASSERT_EQ(d.calls.size(), 5u);  // wheel image and label, mark, knob, still
    // A draw call holds the rectangle as laid out and a transform beside it; applying the
    // transform gives the place where a point ends up on the screen.
    auto at = [](const RecordingDraw2D::Call& c, glm::vec2 p) { return applyTransform(c.transform, p); };
    auto near = [](glm::vec2 a, glm::vec2 b) { return glm::distance(a, b) < 1e-3f; };
    struct Case {
        std::size_t call;
        glm::vec2 from, to;
    };
    // The wheel's top (600, 200) is 100 above the centre, and a quarter to the left makes that 100
    // to the left: (500, 300). The knob's centre, 90 above, goes to (510, 300). Its own turn back
    // cancels the wheel's, so the point 10 above its centre is still 10 above it, at (510, 290).
    const Case cases[] = {
        {0, {600, 300}, {600, 300}},  // the wheel turns about its centre
        {0, {600, 200}, {500, 300}},  // its top goes to the left: counter-clockwise on the screen
        {0, {700, 300}, {600, 200}},  // and its right side to the top
        {1, {600, 200}, {500, 300}},  // the label turns with its image
        {2, {600, 220}, {520, 300}},  // the mark goes round with the wheel
        {2, {600, 200}, {500, 300}},  // with no turn of its own
        {3, {600, 210}, {510, 300}},  // the knob's centre follows the wheel
        {3, {600, 200}, {510, 290}},  // its own quarter back leaves it upright on the screen
        {4, {50, 50}, {50, 50}},      // a sibling of the wheel is not turned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "call " << c.call << " point " << c.from.x << ", " << c.from.y);
        const glm::vec2 got = at(d.calls[c.call], c.from);
        EXPECT_TRUE(near(got, c.to)) << got.x << ", " << got.y;
    }
    EXPECT_EQ(d.calls[0].rect, (Rect2D{500, 200, 200, 200})) << "the rectangle itself is laid out as before";

    // Touches still go by the rectangles as laid out.
    ui->layout({1280, 720});
    // The knob is laid out at 590 to 610 by 200 to 220, which contains this point, though it is
    // drawn elsewhere.
    EXPECT_EQ(ui->blockerAt({600, 215}), knob);
    // This is where the mark's centre is drawn. The mark is laid out at x 590 to 610, so the wheel
    // underneath is what a touch finds.
    EXPECT_EQ(ui->blockerAt({520, 300}), wheel);
}

TEST_F(UiSystemTest, DrawsTheFieldsCaretOnlyWhileFocusedAndBlinking) {
    auto* f = w.addComponent<InputField>(place("Name", canvas, 100, 100, 400, 60));
    f->setText("Ann");
    // Draws once and returns the number of calls after the box and the text, so 0 without a caret
    // and 1 with it.
    auto caretCount = [&] {
        RecordingDraw2D d;
        ui->draw(d);
        // Box, text, then the caret.
        EXPECT_EQ(d.calls[0].kind, "rect");
        EXPECT_EQ(d.calls[1].text, f->text());
        if (d.calls.size() < 3) return 0;
        // Just after the text, as measured.
        EXPECT_FLOAT_EQ(d.calls[2].rect.x, 100 + 12 + d.measureText(f->text(), 28).x);
        return static_cast<int>(d.calls.size()) - 2;
    };
    EXPECT_EQ(caretCount(), 0);
    pointer({200, 130}, true);
    EXPECT_EQ(caretCount(), 1);
    for (int i = 0; i < 30; ++i) frame();  // half a second later
    EXPECT_EQ(caretCount(), 0);
    // The caret is in the dark half of its blink here; typing must start the blink again instead
    // of leaving it hidden.
    frame([] { Input::addText("e"); });  // typing shows it again
    EXPECT_EQ(caretCount(), 1);
}

// ---- keys and a game controller's d-pad --------------------------------------------------------------

namespace {

// A menu of three buttons in a column with one on each side of the middle one, as a player sees it:
//
//            [Play]
//   [Left] [Settings] [Right]
//            [Exit]
struct KeyMenu : UiScene {
    // The middle column is x 540 to 740 with rows at 200, 300 and 400; Left and Right stand in the
    // Settings row. The steps in the tests depend on these distances.
    KeyMenu() {
        play = button("Play", canvas, 540, 200, 200, 60);
        // The confirm role makes Play the button that Enter presses while there is no focus, and
        // the first to get the focus when an arrow key is used.
        play->setRole(ButtonRole::Confirm);
        button("Settings", canvas, 540, 300, 200, 60);
        button("Exit", canvas, 540, 400, 200, 60);
        button("Left", canvas, 300, 300, 200, 60);
        button("Right", canvas, 780, 300, 200, 60);
    }
    // The release gets a frame of its own, so pressing the same key twice in a row counts as two
    // presses.
    void key(Key k) {
        frame([&] { Input::setKey(k, true); });
        frame([&] { Input::setKey(k, false); });
    }
    // An empty name stands for no focus, so that a step can compare plain texts.
    std::string focus() const {
        Component* c = ui->keyFocus();
        return c ? c->object()->name() : "";
    }
    Button* play = nullptr;
};

class UiKeysTest : public ::testing::Test, public KeyMenu {};

}  // namespace

TEST_F(UiKeysTest, ArrowsMoveAVisibleFocusToTheNearestButtonThatWayAndEnterPressesIt) {
    struct Step {
        Key key;
        const char* focus;  // where the focus is afterwards
    };
    // Each step goes on from where the one before left the focus, so the rows cannot be reordered.
    // At the edge of the menu the focus stays and does not wrap round: Down on Exit and Right on
    // Right change nothing.
    const Step steps[] = {
        {Key::Down, "Play"},  // the first press shows the focus, on the confirm button
        {Key::Down, "Settings"}, {Key::Down, "Exit"},   {Key::Down, "Exit"},  // nothing further down
        {Key::Up, "Settings"},   {Key::Left, "Left"},   {Key::Up, "Play"},    // up from Left: Play, above
        {Key::Down, "Settings"}, {Key::Right, "Right"}, {Key::Right, "Right"},
    };
    for (const Step& s : steps) {
        key(s.key);
        EXPECT_EQ(focus(), s.focus) << "after key " << static_cast<int>(s.key);
    }
    EXPECT_TRUE(probe->calls.empty()) << "moving presses nothing";
    // With a focus shown, Enter presses the focused button and not the one with the confirm role.
    key(Key::Enter);
    EXPECT_THAT(probe->calls, ::testing::ElementsAre("SetName Right"));
    // A click takes the focus away: Enter then presses the confirm button.
    pointer({10, 10}, true);
    pointer({10, 10}, false);
    EXPECT_EQ(focus(), "");
    key(Key::Enter);
    EXPECT_THAT(probe->calls, ::testing::ElementsAre("SetName Right", "SetName Play"));
}

TEST_F(UiKeysTest, APanelOverTheMenuKeepsTheFocusAndEscapePressesItsBackButton) {
    // Order 1 puts the panel over the menu. It covers 200 to 1080 by 100 to 600, and with it all
    // five menu buttons, so its image blocks them from the keys as it does from a finger.
    Object* panel = place("Panel", canvas, 200, 100, 880, 500, 1);
    w.addComponent<Image>(panel)->setColor({0, 0, 0, 0.8f});
    button("Close", panel, 20, 20, 120, 60)->setRole(ButtonRole::Back);
    button("Ok", panel, 380, 400, 120, 60);
    Button* hidden = button("Gone", panel, 380, 200, 120, 60);
    hidden->object()->setActive(false);
    Button* dead = button("Dead", panel, 600, 400, 120, 60);
    dead->setInteractable(false);

    // The middle is (640, 360). Ok's centre at (640, 530) is 170 away and Close's at (280, 150)
    // more than 400. Play has the confirm role but lies under the panel.
    key(Key::Down);  // no confirm button can be reached: the one nearest the middle of the screen
    EXPECT_EQ(focus(), "Ok");
    // Gone and Dead would be in the way of these moves if they counted: Gone lies straight above
    // Ok, and Dead to its right.
    for (Key k : {Key::Up, Key::Right, Key::Up, Key::Left}) key(k);
    EXPECT_EQ(focus(), "Close")
        << "the menu's buttons under the panel, the hidden and the dimmed one are skipped";
    key(Key::Down);
    EXPECT_EQ(focus(), "Ok");
    // The focus is on Ok at this moment: Escape presses the button with the back role wherever the
    // focus is, and clears the focus.
    key(Key::Escape);
    EXPECT_THAT(probe->calls, ::testing::ElementsAre("SetName Close"));
    EXPECT_EQ(focus(), "");
    // With the panel hidden the menu can be reached again, but none of its buttons has the back
    // role.
    panel->setActive(false);
    key(Key::Escape);  // no back button shown: nothing
    key(Key::Enter);   // the menu's confirm button again
    EXPECT_THAT(probe->calls, ::testing::ElementsAre("SetName Close", "SetName Play"));
}

TEST_F(UiKeysTest, WhileSomethingDrivesWithTheArrowsTheyMoveNoFocusButEnterStillConfirms) {
    key(Key::Down);
    ASSERT_EQ(focus(), "Play");
    // Said before the frame in which the arrow is pressed, since that frame decides whether the
    // key moves the focus.
    ui->keepArrows();
    frame([] { Input::setKey(Key::Down, true); });
    EXPECT_EQ(focus(), "") << "driving clears the focus";
    frame([] { Input::setKey(Key::Down, false); });
    ui->keepArrows();
    key(Key::Enter);
    // There is no focus left to press, so this call comes from the confirm role.
    EXPECT_THAT(probe->calls, ::testing::ElementsAre("SetName Play"));
}

TEST_F(UiKeysTest, LeftAndRightMoveAFocusedSliderByATenthOfItsRange) {
    Object* o = place("Volume", canvas, 540, 500, 200, 40);
    auto* slider = w.addComponent<Slider>(o);
    // A tenth of this range is 0.2, so one press to the right takes the value from 1 to 1.2.
    slider->setRange(0, 2);
    slider->setValue(1);
    for (Key k : {Key::Down, Key::Down, Key::Down, Key::Down}) key(k);  // Play, Settings, Exit, Volume
    ASSERT_EQ(focus(), "Volume");
    key(Key::Right);
    EXPECT_FLOAT_EQ(slider->value(), 1.2f);
    // Eight steps of 0.2 are 1.6, more than the 1.2 there is, so the last ones must stop at 0 and
    // not go below.
    for (int i = 0; i < 8; ++i) key(Key::Left);
    EXPECT_FLOAT_EQ(slider->value(), 0) << "kept in its range";
    // Only the left and right keys belong to the slider; up still moves the focus on.
    key(Key::Up);
    EXPECT_EQ(focus(), "Exit");
}

// ---- overlays -----------------------------------------------------------------------------------------

// A layer over the widgets: takes presses inside its rectangle; modal while `cover` is set.
struct Layer : UiOverlay {
    Rect2D area;
    bool cover = false;
    // Filled by press() whether or not the layer takes the press, so its size tells how often the
    // layer was asked.
    std::vector<glm::vec2> presses;
    bool modal() const override { return cover; }
    // Returning true takes the press, and the widgets underneath do not get it; false lets it
    // through unless the layer is modal.
    bool press(glm::vec2 p, glm::vec2) override {
        presses.push_back(p);
        return area.contains(p);
    }
    // An empty text means that the layer does not cover the point.
    std::string coverAt(glm::vec2 p, glm::vec2) const override { return area.contains(p) ? "the layer" : ""; }
    // Plain red, which no widget here uses, so the test can recognise the layer among the draw
    // calls.
    void draw(Draw2D& d) override { d.rect(area, {1, 0, 0, 1}); }
};

TEST_F(UiSystemTest, AnOverlayGetsPressesFirstAndAModalOneHoldsAllInput) {
    struct Case {
        const char* name;
        bool modal;
        glm::vec2 tap;
        bool buttonFires;
        bool keyReaches;
    };
    // The button spans x 100 to 300 and the layer 200 to 500, so 150 hits the button alone and 250
    // both. In the modal case the tap at 150 lies outside the layer: press() returns false there,
    // and modal() alone keeps it from the button.
    const Case cases[] = {
        {"a tap beside the layer reaches the button", false, {150, 150}, true, true},
        {"the layer takes a tap on itself", false, {250, 150}, false, true},
        {"a modal layer takes every tap and the keys", true, {150, 150}, false, false},
    };
    Button* b = button("Play", canvas, 100, 100, 200, 100);
    // The test holds the owning pointer; resetting it at the end must be enough to remove the
    // layer.
    auto layer = std::make_shared<Layer>();
    layer->area = {200, 100, 300, 300};
    ui->addOverlay(layer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        probe->calls.clear();
        layer->cover = c.modal;
        bool held = false;
        frame([&] {
            // Pointer and key are pressed in the same frame, so that one frame shows what the
            // layer lets through of both.
            Input::setPointer(c.tap, true);
            Input::setKey(Key::W, true);
        });
        // Read before the key is released, and after the UI has had its chance to withhold it.
        held = Input::held(Key::W);
        pointer(c.tap, false);
        frame([] { Input::setKey(Key::W, false); });
        EXPECT_EQ(held, c.keyReaches);
        EXPECT_EQ(probe->calls, c.buttonFires ? Calls{"SetName Play"} : Calls{});
        EXPECT_FALSE(b->held());
    }
    // One for each case: the layer is asked first even when the tap goes on to the button, and it
    // is not asked again on release.
    EXPECT_EQ(layer->presses.size(), 3u);

    // A press held on the button when a modal layer comes lets go without firing.
    layer->cover = false;
    probe->calls.clear();
    pointer({150, 150}, true);
    EXPECT_TRUE(b->held());
    // The layer becomes modal with the pointer still down on the button. One frame with it is
    // enough to cancel the press.
    layer->cover = true;
    pointer({150, 150}, true);
    // Modal is switched off again before the release, so a press that had only been paused would
    // fire here.
    layer->cover = false;
    pointer({150, 150}, false);
    EXPECT_FALSE(b->held());
    EXPECT_THAT(probe->calls, ::testing::IsEmpty());

    // Drawn over the widgets; gone with its owner.
    RecordingDraw2D d;
    ui->draw(d);
    ASSERT_FALSE(d.calls.empty());
    // Overlays are drawn after the widgets, so the layer must be the last call.
    EXPECT_EQ(d.calls.back().rect, layer->area);
    layer.reset();
    RecordingDraw2D after;
    ui->draw(after);
    // The button's own box is still drawn, so the list is not empty; its last call must no longer
    // be the red one.
    EXPECT_NE(after.calls.back().color, glm::vec4(1, 0, 0, 1));
}

}  // namespace
}  // namespace kb
