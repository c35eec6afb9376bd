/*
 * Keeps one process-wide snapshot of player input that backends write and game code polls.
 * beginFrame clears the one-frame flags and must run before the new frame's writes, or their edges
 * would be wiped. The writers compare the new state with the stored one to raise those flags, and
 * the front touch in the list also drives the pointer. holdForFrame masks reads but not writes, so
 * the stored state is current when the mask lifts. There is no locking, so reads and writes belong
 * on one thread.
 */
#include "engine/platform/input.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace kb {

namespace {

struct State {
    std::array<bool, static_cast<std::size_t>(Key::Count)> held{};
    std::array<bool, static_cast<std::size_t>(Key::Count)> pressed{};
    std::array<bool, static_cast<std::size_t>(Key::Count)> released{};
    glm::vec2 pointer{0};
    bool pointerHeld = false, pointerPressed = false, pointerReleased = false;
    std::vector<Touch> touches;
    std::array<float, 4> axes{};
    std::string text;
    std::string composition;
    int compositionCursor = 0;
    glm::ivec2 screen{1280, 720};
    float tilt = 0;
    bool controller = false;
    bool withheld = false;  // holdForFrame
};

// Built on first use, so it is ready even for a call made during static initialisation.
State& s() {
    static State st;
    return st;
}

std::size_t idx(Key k) {
    return static_cast<std::size_t>(k);
}

}  // namespace

bool Input::held(Key k) {
    // Key::Count is one past the last key, so the test keeps it from indexing beyond the array.
    return k < Key::Count && !s().withheld && s().held[idx(k)];
}
bool Input::pressed(Key k) {
    return k < Key::Count && !s().withheld && s().pressed[idx(k)];
}
bool Input::released(Key k) {
    return k < Key::Count && !s().withheld && s().released[idx(k)];
}
glm::vec2 Input::pointer() {
    return s().pointer;
}
bool Input::pointerHeld() {
    return !s().withheld && s().pointerHeld;
}
bool Input::pointerPressed() {
    return !s().withheld && s().pointerPressed;
}
bool Input::pointerReleased() {
    return !s().withheld && s().pointerReleased;
}
const std::vector<Touch>& Input::touches() {
    // The return is a reference, so the masked answer needs an empty list that outlives the call.
    static const std::vector<Touch> none;
    return s().withheld ? none : s().touches;
}
float Input::axis(int i) {
    return i >= 0 && i < 4 && !s().withheld ? s().axes[static_cast<std::size_t>(i)] : 0.0f;
}
const std::string& Input::typedText() {
    static const std::string none;
    return s().withheld ? none : s().text;
}
glm::ivec2 Input::screenSize() {
    return s().screen;
}
float Input::tilt() {
    return s().withheld ? 0.0f : s().tilt;
}
bool Input::controllerInUse() {
    return s().controller;
}

void Input::beginFrame() {
    State& st = s();
    st.pressed.fill(false);
    st.released.fill(false);
    st.pointerPressed = st.pointerReleased = false;
    st.text.clear();
    st.withheld = false;
    // An ended touch stays listed for the frame that reads it and leaves here, which can make
    // another touch the front one.
    std::erase_if(st.touches, [](const Touch& t) { return t.ended; });
    for (Touch& t : st.touches) t.began = false;
}

void Input::setKey(Key k, bool down) {
    if (k >= Key::Count) return;
    State& st = s();
    // Compared before held is overwritten: a repeated down raises no second press, and a tap
    // within one frame leaves pressed and released both set with held false.
    if (down && !st.held[idx(k)]) st.pressed[idx(k)] = true;
    if (!down && st.held[idx(k)]) st.released[idx(k)] = true;
    st.held[idx(k)] = down;
}

void Input::setPointer(glm::vec2 position, bool down) {
    State& st = s();
    st.pointer = position;
    if (down && !st.pointerHeld) st.pointerPressed = true;
    if (!down && st.pointerHeld) st.pointerReleased = true;
    st.pointerHeld = down;
}

void Input::touchDown(long long id, glm::vec2 position) {
    State& st = s();
    st.touches.push_back(Touch{id, position, true, false});
    if (st.touches.size() == 1) setPointer(position, true);
}

void Input::touchMove(long long id, glm::vec2 position) {
    State& st = s();
    for (Touch& t : st.touches)
        if (t.id == id) t.position = position;
    if (!st.touches.empty() && st.touches.front().id == id) setPointer(position, true);
}

void Input::touchUp(long long id, glm::vec2 position) {
    State& st = s();
    bool primary = !st.touches.empty() && st.touches.front().id == id;
    for (Touch& t : st.touches)
        if (t.id == id) {
            t.position = position;
            // Only marked here, so readers still see the touch and its last position until
            // beginFrame drops it.
            t.ended = true;
        }
    if (primary) setPointer(position, false);
}

void Input::setAxis(int i, float value) {
    if (i >= 0 && i < 4) s().axes[static_cast<std::size_t>(i)] = std::clamp(value, -1.0f, 1.0f);
}
void Input::addText(const std::string& utf8) {
    s().text += utf8;
    s().composition.clear();  // committed
    s().compositionCursor = 0;
}
void Input::setComposition(const std::string& utf8, int cursor) {
    s().composition = utf8;
    // The cursor is a byte offset kept inside the text: for 3 bytes, 5 becomes 3 and -1 becomes 0.
    s().compositionCursor = std::clamp(cursor, 0, static_cast<int>(utf8.size()));
}
const std::string& Input::composition() {
    return s().composition;
}
int Input::compositionCursor() {
    return s().compositionCursor;
}
void Input::setScreenSize(glm::ivec2 size) {
    s().screen = size;
}
void Input::setTilt(float t) {
    s().tilt = std::clamp(t, -1.0f, 1.0f);
}
// Maps x to t in [-1, 1], then rescales what lies beyond the level band so the tilt grows from 0
// without a jump. With width 1000, x 550 gives t 0.1 and result 0, x 775 gives t 0.55 and (0.55 -
// 0.1) / 0.9 = 0.5, and x 0 gives -1.
float Input::tiltFromMouse(float x, float width) {
    constexpr float kLevel = 0.1f;  // the middle band that holds the phone level
    // Written as a negation so that a NaN width also returns 0.
    if (!(width > 0)) return 0;
    const float t = std::clamp(2 * x / width - 1, -1.0f, 1.0f);
    const float over = std::max(std::abs(t) - kLevel, 0.0f) / (1 - kLevel);
    return t < 0 ? -over : over;
}
void Input::setControllerInUse(bool on) {
    s().controller = on;
}
void Input::reset() {
    s() = State{};
}
void Input::holdForFrame() {
    s().withheld = true;
}
bool Input::heldForFrame() {
    return s().withheld;
}

}  // namespace kb
