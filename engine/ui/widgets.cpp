/*
 * Holds the widgets' state and the rules for changing it, while drawing and pointer input stay
 * with UiSystem. Enabling a widget joins it to the world's UiSystem and disabling it leaves.
 * Values written from a scene go straight into the members, so the slider and the input field
 * bring them within their limits in onCreated. Later changes go through setters that apply the
 * same limits. Button presses, slider changes and finished edits then run the bindings from a
 * local copy of the list.
 */
#include "engine/ui/widgets.hpp"

#include <cmath>

#include "engine/core/field_json.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/ui_system.hpp"

namespace kb {

namespace {

template <class T>
void registerOnce(const char* name) {
    // Registering again would free the type info that live components point at.
    if (!TypeRegistry::get().find(name)) registerType<T>(name);
}

// Byte length of the first `chars` UTF-8 code points of s (all of s when it has fewer).
std::size_t utf8Prefix(const std::string& s, std::size_t chars) {
    // Counts lead bytes and stops at the one that starts the character after the last wanted, so a
    // cut never splits a character. For "né!" (4 bytes) and 2 characters, the third lead byte is
    // at index 3, and 3 is returned.
    std::size_t seen = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;  // continuation byte
        if (seen == chars) return i;
        ++seen;
    }
    return s.size();
}

}  // namespace

// ---- joining the UI ---------------------------------------------------------------------------------

namespace {

// No UiSystem yet: it takes in the enabled widgets when it is made.
void joinUi(Component* c) {
    if (World* w = c->world())
        if (auto* ui = w->findSystem<UiSystem>()) ui->join(c);
}

// A component without a world, or a world without a UiSystem, leaves nothing to undo.
void leaveUi(Component* c) {
    if (World* w = c->world())
        if (auto* ui = w->findSystem<UiSystem>()) ui->leave(c);
}

}  // namespace

// Plain overrides rather than a common base class: the UI looks its widgets up by dynamic_cast every
// frame, and each class between a widget and Component makes every such cast slower.
void UiRect::onEnable() {
    joinUi(this);
}
void UiRect::onDisable() {
    leaveUi(this);
}
void Label::onEnable() {
    joinUi(this);
}
void Label::onDisable() {
    leaveUi(this);
}
void Image::onEnable() {
    joinUi(this);
}
void Image::onDisable() {
    leaveUi(this);
}
void Button::onEnable() {
    joinUi(this);
}
void Button::onDisable() {
    leaveUi(this);
}
void Slider::onEnable() {
    joinUi(this);
}
void Slider::onDisable() {
    leaveUi(this);
}
void InputField::onEnable() {
    joinUi(this);
}
void InputField::onDisable() {
    leaveUi(this);
}

// ---- UiRect -----------------------------------------------------------------------------------------

void UiRect::describe(Describer<UiRect>& d) {
    d.field("anchors", &UiRect::anchors_);
    d.field("offsets", &UiRect::offsets_);
    d.field("order", &UiRect::order_);
}

// Anchors scale with the parent and offsets are added unscaled. In a 1280 x 720 parent at the
// origin, anchors (0.5, 0, 1, 1) with offsets (10, 10, -10, -10) give (650, 10, 1270, 710).
glm::vec4 UiRect::rectIn(const glm::vec4& p) const {
    const float w = p.z - p.x, h = p.w - p.y;
    return {p.x + anchors_.x * w + offsets_.x, p.y + anchors_.y * h + offsets_.y,
            p.x + anchors_.z * w + offsets_.z, p.y + anchors_.w * h + offsets_.w};
}

// Recurses through the nearest ancestor that has a UiRect, skipping parents without one. With no
// such ancestor the whole reference canvas is the parent. Nothing is cached, so a changed ancestor
// shows in the next call.
glm::vec4 UiRect::canvasRect() const {
    glm::vec4 parent{0, 0, kReferenceWidth, kReferenceHeight};
    for (Object* p = object() ? object()->parent() : nullptr; p; p = p->parent()) {
        if (auto* r = p->getComponent<UiRect>()) {
            parent = r->canvasRect();
            break;
        }
    }
    return rectIn(parent);
}

void UiRect::onCreated() {
    if (World* w = world()) w->system<UiSystem>();
}

// The rectangle is reported in reference pixels, not window pixels.
nlohmann::json UiRect::state() const {
    glm::vec4 r = canvasRect();
    return {{"rect", vecToJson(&r.x, 4)}, {"order", order_}};
}

// ---- Label, Image -----------------------------------------------------------------------------------

void Label::describe(Describer<Label>& d) {
    d.field("text", &Label::text_);
    d.field("fontSize", &Label::fontSize_);
    d.field("color", &Label::color_);
    d.field("align", &Label::align_);
}
nlohmann::json Label::state() const {
    return {{"text", text_}};
}

void Image::describe(Describer<Image>& d) {
    d.field("color", &Image::color_);
    d.field("texture", &Image::texture_);
    d.field("blocksTouches", &Image::blocksTouches_);
}

nlohmann::json Image::state() const {
    return {{"color", vecToJson(&color_.x, 4)}};
}

// ---- Button -----------------------------------------------------------------------------------------

void Button::describe(Describer<Button>& d) {
    // held_ is not described because it is input state, set by the UI while running.
    d.field("interactable", &Button::interactable_);
    d.field("role", &Button::role_);
    d.field("onClick", &Button::onClick_);
}

bool Button::press() {
    if (!isActiveAndEnabled() || !interactable_) return false;
    // A copy: a called operation may rebind this button's onClick.
    const std::vector<OperationBinding> calls = onClick_;
    for (const auto& b : calls) b.invoke();
    return true;
}

nlohmann::json Button::state() const {
    return {{"interactable", interactable_}};
}

// ---- Slider -----------------------------------------------------------------------------------------

void Slider::describe(Describer<Slider>& d) {
    d.field("min", &Slider::min_);
    d.field("max", &Slider::max_);
    d.field("value", &Slider::value_);
    d.field("wholeNumbers", &Slider::wholeNumbers_);
    d.field("onValueChanged", &Slider::onValueChanged_);
}

float Slider::constrain(float v) const {
    // NaN fails every comparison, so it would pass the clamp below and then count as a change on
    // each setValue.
    if (std::isnan(v)) v = min_;
    if (wholeNumbers_) v = std::round(v);
    // min and max may come from a scene the other way round; clamp to the range they span.
    const float lo = std::fmin(min_, max_), hi = std::fmax(min_, max_);
    return v < lo ? lo : (v > hi ? hi : v);
}

void Slider::setValue(float v) {
    v = constrain(v);
    if (v == value_) return;
    // Stored before the bindings run, so one that reads the slider sees the new value, and one
    // that sets the same value again stops at the check above.
    value_ = v;
    const std::vector<ValueBinding> calls = onValueChanged_;
    for (const auto& b : calls) b.invoke(nlohmann::json(v));
}

void Slider::setValueWithoutNotify(float v) {
    value_ = constrain(v);
}

// Both ends are stored before the value is checked, so it is never clamped to a half-changed
// range. A value of 5 in 0 to 10 becomes 3 when the range becomes 0 to 3, and is notified; a value
// of 2 stays and is silent.
void Slider::setRange(float min, float max) {
    min_ = min;
    max_ = max;
    setValue(value_);
}

void Slider::setWholeNumbers(bool on) {
    wholeNumbers_ = on;
    setValue(value_);
}

void Slider::onCreated() {
    value_ = constrain(value_);
}

nlohmann::json Slider::state() const {
    return {{"value", value_}, {"min", min_}, {"max", max_}};
}

// ---- InputField -------------------------------------------------------------------------------------

void InputField::describe(Describer<InputField>& d) {
    d.field("text", &InputField::text_);
    d.field("characterLimit", &InputField::characterLimit_);
    d.field("onEndEdit", &InputField::onEndEdit_);
}

void InputField::setText(std::string t) {
    if (characterLimit_ > 0) t.resize(utf8Prefix(t, static_cast<std::size_t>(characterLimit_)));
    text_ = std::move(t);
}

// Zero or less means no limit. Lowering the limit cuts the present text at once; raising it later
// does not bring the lost characters back.
void InputField::setCharacterLimit(int n) {
    characterLimit_ = n < 0 ? 0 : n;
    setText(text_);
}

bool InputField::type(const std::string& typed) {
    // The edit is ended only if the text could be appended, so an inactive field raises nothing.
    return appendText(typed) && endEdit();
}

bool InputField::appendText(const std::string& typed) {
    if (!isActiveAndEnabled()) return false;
    // Going through setText applies the limit to the joined text. The result is true even when the
    // limit drops everything typed.
    setText(text_ + typed);
    return true;
}

bool InputField::deleteLastCharacter() {
    if (!isActiveAndEnabled()) return false;
    std::size_t n = text_.size();
    while (n > 0 && (static_cast<unsigned char>(text_[n - 1]) & 0xC0) == 0x80) --n;  // continuation bytes
    // The loop stops just after the lead byte, which goes here. "aé" is 3 bytes: n falls to 2,
    // then to 1, leaving "a". Empty text stays empty and still returns true.
    if (n > 0) --n;
    text_.resize(n);
    return true;
}

bool InputField::endEdit() {
    if (!isActiveAndEnabled()) return false;
    const std::vector<TextBinding> calls = onEndEdit_;
    // The text is read anew for each binding, so if one changes it, the later ones get the changed
    // text.
    for (const auto& b : calls) b.invoke(nlohmann::json(text_));
    return true;
}

void InputField::onCreated() {
    // Runs the loaded limit through the setter, which turns a negative one into 0 and cuts loaded
    // text that is too long, without raising onEndEdit.
    setCharacterLimit(characterLimit_);
}

nlohmann::json InputField::state() const {
    return {{"text", text_}};
}

// ---- registration -----------------------------------------------------------------------------------

void registerUiTypes() {
    registerOnce<UiRect>("UiRect");
    registerOnce<Label>("Label");
    registerOnce<Image>("Image");
    registerOnce<Button>("Button");
    registerOnce<Slider>("Slider");
    registerOnce<InputField>("InputField");
}

}  // namespace kb
