#pragma once
// The UI widgets scripts talk to: labels, images, buttons, sliders, input fields and their rectangles.
// These are state only; the backend draws them and turns taps into press(), setValue() and type().
#include <array>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/meta.hpp"
#include "engine/core/shown_state.hpp"
#include "engine/render/draw2d.hpp"
#include "engine/render/material.hpp"
#include "engine/ui/binding.hpp"

namespace kb {

// Label alignment in scene files: "left", "center" or "right".
inline const std::array<const char*, 3>& enumNames(TextAlign) {
    static const std::array<const char*, 3> names = {"left", "center", "right"};
    return names;
}
template <>
struct FieldTraits<TextAlign> : EnumFieldTraits<TextAlign> {};

// What a button is for when the player uses keys or a game controller: "confirm" is pressed by Enter
// (A) while no button has the keyboard's focus, "back" by Escape (B, Start).
enum class ButtonRole { None, Confirm, Back };
inline const std::array<const char*, 3>& enumNames(ButtonRole) {
    static const std::array<const char*, 3> names = {"none", "confirm", "back"};
    return names;
}
template <>
struct FieldTraits<ButtonRole> : EnumFieldTraits<ButtonRole> {};

// The canvas every UI rectangle is laid out on, scaled to the screen by the backend.
inline constexpr float kReferenceWidth = 1280;
inline constexpr float kReferenceHeight = 720;

// An anchored rectangle. Anchors are fractions of the parent's rectangle (minX, minY, maxX, maxY);
// offsets move the lower-left corner by (left, bottom) and the upper-right one by (right, top) in
// reference pixels, so [10, 10, -10, -10] insets a stretched rectangle by 10 pixels on every side.
class UiRect : public Component, public Inspectable {
public:
    // Each widget joins the world's UiSystem while it is enabled on an active object, so the UI finds
    // its canvases without looking through the rest of the scene.
    void onEnable() override;
    void onDisable() override;
    static void describe(Describer<UiRect>& d);

    const glm::vec4& anchors() const { return anchors_; }
    void setAnchors(const glm::vec4& a) { anchors_ = a; }
    const glm::vec4& offsets() const { return offsets_; }
    void setOffsets(const glm::vec4& o) { offsets_ = o; }
    // Draw and hit order among siblings: higher is on top.
    int order() const { return order_; }
    void setOrder(int o) { order_ = o; }

    // (x0, y0, x1, y1) inside a parent rectangle given the same way.
    glm::vec4 rectIn(const glm::vec4& parent) const;
    // On the reference canvas, through the UiRects of the parent objects.
    glm::vec4 canvasRect() const;
    void onCreated() override;  // makes sure the world has a UiSystem to lay it out and draw it
    nlohmann::json state() const override;

private:
    glm::vec4 anchors_{0, 0, 1, 1};
    glm::vec4 offsets_{0};
    int order_ = 0;
};

// One line of text over its rectangle. fontSize is in reference pixels, scaled with the canvas.
class Label : public Component, public Inspectable {
public:
    void onEnable() override;  // joins the UiSystem, as a UiRect does
    void onDisable() override;
    static void describe(Describer<Label>& d);
    const std::string& text() const { return text_; }
    void setText(std::string t) { text_ = std::move(t); }
    float fontSize() const { return fontSize_; }
    void setFontSize(float s) { fontSize_ = s < 1 ? 1 : s; }
    const glm::vec4& color() const { return color_; }
    void setColor(const glm::vec4& c) { color_ = c; }
    TextAlign align() const { return align_; }
    void setAlign(TextAlign a) { align_ = a; }
    nlohmann::json state() const override;

private:
    std::string text_;
    float fontSize_ = 30;
    glm::vec4 color_{1};  // white reads on the game's dark and blue panels
    TextAlign align_ = TextAlign::Center;
};

// A coloured rectangle (RGBA, 0..1), optionally textured. An image blocks touches to whatever is
// under it unless blocksTouches is off (for decoration over buttons and the 3D view).
class Image : public Component, public Inspectable {
public:
    void onEnable() override;  // joins the UiSystem, as a UiRect does
    void onDisable() override;
    static void describe(Describer<Image>& d);
    const glm::vec4& color() const { return color_; }
    void setColor(const glm::vec4& c) { color_ = c; }
    // Null for a plain coloured rectangle.
    Texture* texture() const { return texture_; }
    void setTexture(Texture* t) { texture_ = t; }
    bool blocksTouches() const { return blocksTouches_; }
    void setBlocksTouches(bool on) { blocksTouches_ = on; }
    nlohmann::json state() const override;

private:
    glm::vec4 color_{1};
    Texture* texture_ = nullptr;
    bool blocksTouches_ = true;
};

class Button : public Component, public Inspectable {
public:
    void onEnable() override;  // joins the UiSystem, as a UiRect does
    void onDisable() override;
    static void describe(Describer<Button>& d);

    bool interactable() const { return interactable_; }
    void setInteractable(bool on) { interactable_ = on; }
    ButtonRole role() const { return role_; }
    void setRole(ButtonRole r) { role_ = r; }
    std::vector<OperationBinding>& onClick() { return onClick_; }
    const std::vector<OperationBinding>& onClick() const { return onClick_; }

    // A tap: calls every onClick binding in order, unless the object is inactive, the button is
    // disabled or it is not interactable. Returns whether it fired.
    bool press();
    // A pointer or touch is down on the button (set by the UI each frame): the on-screen pedals and
    // steering buttons read this. Never true while the button cannot be tapped.
    bool held() const { return held_ && interactable_ && isActiveAndEnabled(); }
    void setHeld(bool on) { held_ = on; }
    nlohmann::json state() const override;

private:
    bool interactable_ = true;
    bool held_ = false;
    ButtonRole role_ = ButtonRole::None;
    std::vector<OperationBinding> onClick_;
};

class Slider : public Component, public Inspectable {
public:
    void onEnable() override;  // joins the UiSystem, as a UiRect does
    void onDisable() override;
    static void describe(Describer<Slider>& d);

    float value() const { return value_; }
    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    bool wholeNumbers() const { return wholeNumbers_; }
    std::vector<ValueBinding>& onValueChanged() { return onValueChanged_; }

    // Clamps to [min, max], rounds when whole numbers are on, and raises onValueChanged with the new
    // value only if it differs from the old one.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    // These keep the value inside the new constraints, notifying if that moves it.
    void setRange(float min, float max);
    void setWholeNumbers(bool on);

    // The scene writes "value" straight into the member, so loading never notifies; this only brings
    // a loaded value inside the loaded range, quietly.
    void onCreated() override;
    nlohmann::json state() const override;

private:
    float constrain(float v) const;

    float min_ = 0;
    float max_ = 1;
    float value_ = 0;
    bool wholeNumbers_ = false;
    std::vector<ValueBinding> onValueChanged_;
};

// A one-line text entry. characterLimit counts characters (UTF-8 code points), 0 means no limit.
class InputField : public Component, public Inspectable {
public:
    void onEnable() override;  // joins the UiSystem, as a UiRect does
    void onDisable() override;
    static void describe(Describer<InputField>& d);

    const std::string& text() const { return text_; }
    // Sets the text from code, cut to the limit, without raising onEndEdit.
    void setText(std::string t);
    int characterLimit() const { return characterLimit_; }
    void setCharacterLimit(int n);
    std::vector<TextBinding>& onEndEdit() { return onEndEdit_; }

    using Component::type;  // the registered type, which type(text) would otherwise hide
    // A player typing `typed` at the end of the text and finishing the edit: characters past the limit
    // are dropped, then onEndEdit gets the whole text. Nothing happens (false) when the field is not
    // active and enabled.
    bool type(const std::string& typed);

    // Editing piece by piece, as the UI does while the field has focus. appendText and
    // deleteLastCharacter change the text quietly; endEdit raises onEndEdit with the whole text.
    // Each does nothing (false) when the field is not active and enabled.
    bool appendText(const std::string& typed);
    bool deleteLastCharacter();
    bool endEdit();
    void onCreated() override;
    nlohmann::json state() const override;

private:
    std::string text_;
    int characterLimit_ = 0;
    std::vector<TextBinding> onEndEdit_;
};

// Registers the widget types under their scene names; safe to call more than once.
void registerUiTypes();

}  // namespace kb
