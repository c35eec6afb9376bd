#pragma once
// What the player is doing this frame: keys, the pointer and touches, a game controller and typed
// text. A backend (SDL window, or automation in a headless run) writes it between frames; scripts,
// the UI and the vehicle read it.
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace kb {

enum class Key {
    Left,
    Right,
    Up,
    Down,
    W,
    A,
    S,
    D,
    Space,
    Enter,
    Escape,
    Backspace,
    Delete,
    Home,
    End,
    Tab,
    P,
    R,
    Count
};

struct Touch {
    long long id = 0;
    glm::vec2 position{0};  // window pixels, origin at the top left
    bool began = false;     // first frame of this touch
    bool ended = false;     // last frame of this touch (it is gone next frame)
};

class Input {
public:
    // ---- reading ----
    static bool held(Key k);
    static bool pressed(Key k);   // went down this frame
    static bool released(Key k);  // went up this frame
    // The primary pointer: the mouse, or the first touch.
    static glm::vec2 pointer();
    static bool pointerHeld();
    static bool pointerPressed();
    static bool pointerReleased();
    static const std::vector<Touch>& touches();
    // Controller axes in [-1, 1]: 0 left stick X (steering), 1 left stick Y, 2 triggers (accelerate - brake).
    static float axis(int i);
    // Text typed this frame (UTF-8), for input fields.
    static const std::string& typedText();
    // Text being composed in the platform's input method (a CJK or accent editor), not yet typed;
    // it stays from frame to frame until the method commits or drops it. The cursor counts bytes.
    static const std::string& composition();
    static int compositionCursor();
    // Window size in pixels (1280 x 720 in a headless run).
    static glm::ivec2 screenSize();
    // Device tilt in [-1, 1] (left/right), for the tilt control scheme.
    static float tilt();
    // The player is playing with a game controller: from its last use until the screen is touched or
    // clicked, or the last controller is unplugged. The on-screen controls step aside meanwhile.
    static bool controllerInUse();

    // ---- writing (backends) ----
    // Starts a new frame: pressed / released / began / ended flags and typed text are cleared,
    // ended touches are dropped.
    static void beginFrame();
    static void setKey(Key k, bool down);
    static void setPointer(glm::vec2 position, bool down);
    static void touchDown(long long id, glm::vec2 position);
    static void touchMove(long long id, glm::vec2 position);
    static void touchUp(long long id, glm::vec2 position);
    static void setAxis(int i, float value);
    static void addText(const std::string& utf8);
    // An empty text ends the composition.
    static void setComposition(const std::string& utf8, int cursor);
    static void setScreenSize(glm::ivec2 size);
    static void setTilt(float t);
    // A desktop has no tilt: the mouse's place across the window stands in for it, level in the
    // middle tenth, fully over at either edge.
    static float tiltFromMouse(float x, float width);
    static void setControllerInUse(bool on);
    // Forgets everything (tests).
    static void reset();
    // For the rest of this frame the game reads no input: nothing held or pressed, no touches, axes
    // and tilt 0 (a layer over the game, such as a full-screen ad, has the screen). The backends keep
    // writing; the next beginFrame lifts it.
    static void holdForFrame();
    static bool heldForFrame();
};

}  // namespace kb
