#include "app/automation.hpp"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <istream>
#include <ostream>

#include "app/reach.hpp"
#include "engine/core/field_json.hpp"
#include "engine/core/frame_times.hpp"
#include "engine/core/meta.hpp"
#include "engine/core/shown_state.hpp"
#include "engine/platform/clock.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/numbers.hpp"
#include "engine/render/components.hpp"
#include "engine/render/render_system.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/widgets.hpp"

namespace kb::app {

namespace {

// The shortest text that reads back as `v`: "16666.666666666668", "0.016666666666666666", "315360000".
std::string shortest(double v) {
    char buf[32];
    auto r = kb::toChars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool toNumber(const std::string& s, double& v) {
    auto r = kb::fromChars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

// A value written in a script: JSON when it parses (numbers, true, "quoted"), else the text itself.
json scriptValue(const std::string& s) {
    json j = json::parse(s, nullptr, false);
    if (j.is_discarded()) return json(s);
    return j;
}

// Transforms are printed to 1e-4, without negative zeros, so scripted checks compare stable text.
double tidy(float f) {
    double r = std::round(static_cast<double>(f) * 1e4) / 1e4;
    return r == 0 ? 0.0 : r;
}
// Engine state keeps floats; printing them at double precision would show 0.699999988 for 0.7.
void tidyNumbers(json& j) {
    if (j.is_number_float()) {
        double d = j.get<double>();
        float f = static_cast<float>(d);
        if (static_cast<double>(f) == d) {
            char buf[32];
            auto r = kb::toChars(buf, buf + sizeof buf, f);
            double shortest = 0;
            kb::fromChars(buf, r.ptr, shortest);
            j = shortest;
        }
    } else if (j.is_structured()) {
        for (auto& e : j) tidyNumbers(e);
    }
}

json vec(const glm::vec3& v) {
    return json::array({tidy(v.x), tidy(v.y), tidy(v.z)});
}

json componentJson(const Component& c) {
    json j = json::object();
    if (const auto* s = dynamic_cast<const Inspectable*>(&c)) j = s->state();
    if (!j.is_object()) j = json::object();
    j["type"] = c.typeName();
    if (dynamic_cast<const Behaviour*>(&c)) j["enabled"] = c.enabled();
    if (const TypeInfo* t = c.type(); t && dynamic_cast<const Behaviour*>(&c)) {
        for (const auto& f : t->fields)
            if (f.plain) j[f.name] = f.get(&c);
    }
    return j;
}

json objectJson(const Object& o) {
    json comps = json::array();
    for (const Component* c : o.components()) comps.push_back(componentJson(*c));
    return json{{"path", o.path()},
                {"name", o.name()},
                {"tag", o.tag()},
                {"active", o.activeSelf()},
                {"activeInHierarchy", o.activeInHierarchy()},
                {"position", vec(o.position())},
                {"rotation", vec(o.eulerAngles())},
                {"components", comps}};
}

json treeJson(const Object& o) {
    json j{{"name", o.name()}, {"active", o.activeSelf()}};
    if (o.childCount()) {
        json kids = json::array();
        for (const Object* c : o.children())
            if (!c->pendingDestroy()) kids.push_back(treeJson(*c));
        j["children"] = kids;
    }
    return j;
}

struct FieldRef {
    Component* component = nullptr;
    const FieldInfo* field = nullptr;
    std::optional<std::size_t> index;
};

// What a command works on: the running game, where prints go, what the run keeps from one command to
// the next, and where the reason goes when the command fails.
struct Session {
    GameApp& app;
    World& world;
    std::ostream& out;
    std::size_t& logCursor;
    bool& quit;
    std::string& error;

    bool fail(std::string why) {
        error = std::move(why);
        return false;
    }
    // The count is at most kMaxScriptFrames, checked when the argument was read.
    void frames(long count) {
        for (long i = 0; i < count && !world.quitRequested(); ++i) app.frame();
    }
    bool resolveField(const std::string& text, FieldRef& ref);
    bool resolve(const std::string& text, Target& out);
    Object* resolveObject(const std::string& text);
    bool reachable(const Object& o, const std::string& text, const char* doing);
};

// @Type.field or @Type.field[i]: the field, and the live script it is read from (none for a
// class-wide field when no script of that type is live).
bool Session::resolveField(const std::string& text, FieldRef& ref) {
    std::size_t dot = text.find('.');
    if (dot == std::string::npos || dot < 2) return fail("expected @Type.field, not \"" + text + "\"");
    std::string type = text.substr(1, dot - 1);
    std::string field = text.substr(dot + 1);
    std::size_t br = field.find('[');
    if (br != std::string::npos) {
        if (field.back() != ']') return fail("bad index in \"" + text + "\"");
        std::string idx = field.substr(br + 1, field.size() - br - 2);
        std::size_t i = 0;
        auto r = kb::fromChars(idx.data(), idx.data() + idx.size(), i);
        if (r.ec != std::errc() || r.ptr != idx.data() + idx.size())
            return fail("bad index in \"" + text + "\"");
        ref.index = i;
        field = field.substr(0, br);
    }
    const TypeInfo* info = TypeRegistry::get().find(type);
    if (!info) return fail("unknown type \"" + type + "\"");
    ref.field = info->field(field);
    if (!ref.field) return fail(type + " has no field \"" + field + "\"");
    auto live = world.componentsOfType(info);
    if (live.empty() && !ref.field->isStatic) return fail("no live " + type);
    ref.component = live.empty() ? nullptr : live.front();
    return true;
}

// Finds what a TARGET names. Components resolve to their object.
bool Session::resolve(const std::string& text, Target& out) {
    if (text.rfind("tag:", 0) == 0) {
        out.object = world.findWithTag(text.substr(4));
        return out.object || fail("no active object tagged \"" + text.substr(4) + "\"");
    }
    if (!text.empty() && text[0] == '@') {
        FieldRef ref;
        if (!resolveField(text, ref)) return false;
        out = ref.field->target(ref.component, ref.index);
        if (!out.found()) return fail("nothing at \"" + text + "\"");
        if (out.component) out.object = out.component->object();
        return true;
    }
    out.object = world.find(text);
    return out.object || fail("no object \"" + text + "\"");
}

Object* Session::resolveObject(const std::string& text) {
    Target tg;
    if (!resolve(text, tg)) return nullptr;
    if (!tg.object) fail("\"" + text + "\" is not an object");
    return tg.object;
}

// A player's finger reaches only the topmost thing on the screen: a widget under a panel cannot be
// tapped, dragged or typed into, so a script may not do it either.
bool Session::reachable(const Object& o, const std::string& text, const char* doing) {
    if (const std::string layer = overlayOver(world, o); !layer.empty())
        return fail("\"" + text + "\" is under " + layer + ": a player cannot " + doing);
    const Object* over = coveringObject(world, o);
    if (over)
        return fail("\"" + text + "\" is covered by \"" + over->path() + "\": a player cannot " + doing);
    return true;
}

const std::pair<const char*, Key> keyNames[] = {
    {"left", Key::Left},   {"right", Key::Right}, {"up", Key::Up},         {"down", Key::Down},
    {"w", Key::W},         {"a", Key::A},         {"s", Key::S},           {"d", Key::D},
    {"space", Key::Space}, {"enter", Key::Enter}, {"escape", Key::Escape}, {"backspace", Key::Backspace},
    {"p", Key::P},         {"r", Key::R}};

// What a command's argument must be. The dispatcher reads every argument, left to right, before the
// command runs, so a bad one is reported the same way whichever command it is given to.
enum class Kind {
    Text,        // as written
    Number,      // a finite number
    Frames,      // a whole number of frames, 0 or more
    Seconds,     // a number of seconds, 0 or more
    Scene,       // a scene's name, or its index in the scene list
    Object,      // a target that names an object
    Button,      // an object with a button
    Slider,      // an object with a slider
    InputField,  // an object with an input field
    Type,        // a script type
    PlainField,  // @Type.field of an integer, float, boolean or text
    Key,         // a key's name (keyNames)
    DownUp,      // down or up
    ClockStep,   // +SECONDS
};

struct Param {
    Kind kind;
    const char* name;  // as the usage shows it
    bool optional = false;
};

// An argument as written, and what its kind made of it.
struct Arg {
    std::string text;
    double number = 0;
    int scene = -1;
    Object* object = nullptr;
    Component* widget = nullptr;  // the Button, Slider or InputField
    const TypeInfo* type = nullptr;
    FieldRef field;
    Key key{};
    bool down = false;
    long frames = 0;  // Frames and Seconds, within kMaxScriptFrames

    template <class W>
    W& as() const {
        return *static_cast<W*>(widget);
    }
};
using Args = std::vector<Arg>;

template <class W>
bool readWidget(Session& s, Arg& a, const char* what) {
    a.object = s.resolveObject(a.text);
    if (!a.object) return false;
    a.widget = a.object->getComponent<W>();
    return a.widget || s.fail("\"" + a.text + "\" has no " + what);
}

bool readArg(Session& s, const char* command, Kind kind, Arg& a) {
    const std::string& t = a.text;
    const std::string cmd = command;
    switch (kind) {
        case Kind::Text:
            return true;
        case Kind::Number:
            return toNumber(t, a.number) || s.fail("expected a number, not \"" + t + "\"");
        case Kind::Frames:
            if (!toNumber(t, a.number) || a.number < 0 || a.number != std::floor(a.number) ||
                a.number > static_cast<double>(kMaxScriptFrames))
                return s.fail(cmd + " needs a whole number of frames from 0 to " +
                              std::to_string(kMaxScriptFrames) + ", not \"" + t + "\"");
            a.frames = static_cast<long>(a.number);
            return true;
        case Kind::Seconds: {
            const double step = s.app.frameStep();
            const std::string most = shortest(static_cast<double>(kMaxScriptFrames) * step);
            const std::string range = cmd + " needs 0 to " + most + " seconds (" +
                                      std::to_string(kMaxScriptFrames) + " frames of " + shortest(step) +
                                      " s), not \"" + t + "\"";
            if (!toNumber(t, a.number)) return s.fail(range);
            if (a.number < 0) return s.fail(range + ": game time only runs forward");
            const double frames = std::round(a.number / step);
            if (!(frames <= static_cast<double>(kMaxScriptFrames))) return s.fail(range);
            a.frames = static_cast<long>(frames);
            return true;
        }
        case Kind::Scene: {
            const int scenes = static_cast<int>(s.world.sceneList().size());
            double idx;
            // An index is cut to a whole number only once it is known to be one that fits.
            if (toNumber(t, idx)) {
                if (idx != std::floor(idx))
                    return s.fail("a scene index is a whole number, not \"" + t + "\"");
                a.scene = idx > -1 && idx < scenes ? static_cast<int>(idx) : -1;
            } else {
                a.scene = s.world.sceneIndex(t);
            }
            if (a.scene < 0 || a.scene >= scenes) return s.fail("no scene \"" + t + "\" in the scene list");
            return true;
        }
        case Kind::Object:
            a.object = s.resolveObject(t);
            return a.object != nullptr;
        case Kind::Button:
            return readWidget<Button>(s, a, "button");
        case Kind::Slider:
            return readWidget<Slider>(s, a, "slider");
        case Kind::InputField:
            return readWidget<InputField>(s, a, "input field");
        case Kind::Type:
            a.type = TypeRegistry::get().find(t);
            return a.type || s.fail("unknown type \"" + t + "\"");
        case Kind::PlainField:
            if (t.empty() || t[0] != '@') return s.fail(cmd + " needs a field target @Type.field");
            if (!s.resolveField(t, a.field)) return false;
            if (!a.field.field->plain || a.field.index) return s.fail("\"" + t + "\" is not a plain field");
            return true;
        case Kind::Key:
            for (const auto& [name, key] : keyNames)
                if (t == name) {
                    a.key = key;
                    return true;
                }
            return s.fail("unknown key \"" + t + "\"");
        case Kind::DownUp:
            a.down = t == "down";
            return a.down || t == "up" || s.fail(cmd + " needs down or up, not \"" + t + "\"");
        case Kind::ClockStep: {
            const std::string range = cmd + " needs +SECONDS from 0 to " + shortest(kMaxClockStep) +
                                      " (ten years), not \"" + t + "\"";
            if (t.empty() || t[0] != '+' || !toNumber(t.substr(1), a.number) || a.number < 0 ||
                a.number > kMaxClockStep)
                return s.fail(range);
            // The clock counts the dates of 1900 to 2199 only.
            const auto room = LocalClock::span(LocalClock::now(), LocalClock::latest());
            if (a.number >= std::chrono::duration<double>(room).count())
                return s.fail(cmd + " \"" + t +
                              "\" would move the local clock past the last time it can hold");
            return true;
        }
    }
    return false;
}

// The commands. Each runs once its arguments have been read.

// Done when the world has tried to build the scene asked for: another scene loading meanwhile (the
// splash's move to the menu) is not that scene, and a scene with errors is not loaded.
bool loadScene(Session& s, const Args& a) {
    const std::uint64_t before = s.world.lastSceneLoadTry().count;
    const int wanted = a[0].scene;
    s.world.loadScene(wanted);
    for (int i = 0; i < 600 && s.world.lastSceneLoadTry().count == before; ++i) s.app.frame();
    const World::SceneLoadTry& tried = s.world.lastSceneLoadTry();
    const std::string name = "scene \"" + s.world.sceneList()[wanted] + "\"";
    if (tried.count == before) return s.fail(name + " did not load within 600 frames");
    if (tried.index != wanted)
        return s.fail(name + " did not load: the game loaded \"" + s.world.sceneList()[tried.index] +
                      "\" instead");
    if (!tried.built) return s.fail(name + " did not load: it has errors (see the error log)");
    s.app.frame();  // the new scene's start hooks
    return true;
}

bool runFrames(Session& s, const Args& a) {
    s.frames(a[0].frames);
    return true;
}

bool pressButton(Session& s, const Args& a) {
    if (!s.reachable(*a[0].object, a[0].text, "tap it")) return false;
    a[0].as<Button>().press();
    return true;
}

bool dragSlider(Session& s, const Args& a) {
    if (!s.reachable(*a[0].object, a[0].text, "drag it")) return false;
    auto& slider = a[0].as<Slider>();
    if (a[0].object->activeInHierarchy() && slider.enabled())
        slider.setValue(static_cast<float>(a[1].number));
    return true;
}

bool typeText(Session& s, const Args& a) {
    if (!s.reachable(*a[0].object, a[0].text, "type into it")) return false;
    a[0].as<InputField>().type(a[1].text);
    return true;
}

bool callOperation(Session& s, const Args& a) {
    const std::string& type = a[0].text;
    const std::string& name = a[1].text;
    const OperationInfo* op = a[0].type->operation(name);
    if (!op) return s.fail(type + " has no operation \"" + name + "\"");
    json arg = a.size() == 3 ? scriptValue(a[2].text) : json(nullptr);
    std::string why;
    if (op->arity == 1 && arg.is_null()) return s.fail(type + "." + name + " needs an argument");
    if (!op->checkArg(arg, why)) return s.fail(type + "." + name + " " + why);
    auto live = s.world.componentsOfType(a[0].type);
    if (live.empty()) return s.fail("no live " + type);
    op->call(*live.front(), arg);
    return true;
}

bool setField(Session& s, const Args& a) {
    const FieldRef& ref = a[0].field;
    struct Ctx : BindContext {
        std::string why;
        Object* resolveObject(const std::string&) override { return nullptr; }
        Asset* resolveAsset(const std::string&, const std::string&) override { return nullptr; }
        void error(const std::string& reason) override { why = reason; }
    } ctx;
    json v = scriptValue(a[1].text);
    // A text field takes the text as written, even when it looks like a number.
    if (ref.field->get(ref.component).is_string()) v = a[1].text;
    if (!ref.field->set(ref.component, v, ctx)) return s.fail("\"" + a[0].text + "\": " + ctx.why);
    return true;
}

bool moveObject(Session&, const Args& a) {
    a[0].object->setPosition(a[1].object->position());
    a[0].object->setRotation(a[1].object->rotation());
    return true;
}

bool holdKey(Session&, const Args& a) {
    Input::setKey(a[0].key, a[1].down);
    return true;
}

bool background(Session& s, const Args&) {
    s.world.setApplicationPaused(true);
    return true;
}

bool foreground(Session& s, const Args&) {
    s.world.setApplicationPaused(false);
    return true;
}

bool moveClock(Session&, const Args& a) {
    LocalClock::advance(std::chrono::microseconds(GameClock::toMicros(a[0].number)));
    return true;
}

bool takeScreenshot(Session& s, const Args& a) {
    RenderSystem* r = s.app.renderer();
    if (!r) return s.fail("no window: start without --headless");
    std::string why;
    if (!r->screenshot(a[0].text, why)) return s.fail("screenshot: " + why);
    return true;
}

bool quitRun(Session& s, const Args&) {
    s.quit = true;
    return true;
}

json prefsJson(PrefsStore& prefs) {
    json j = json::object();
    for (const auto& e : prefs.all()) {
        json v = std::visit([](const auto& x) { return json(x); }, e.value);
        j[e.key] = {{"type", std::string(toString(e.type))}, {"value", v}};
    }
    return j;
}

json worldJson(World& w) {
    const GameClock& c = w.clock();
    Camera* cam = activeCamera(w);
    return {{"scene", w.activeSceneName()},
            {"index", w.activeSceneIndex()},
            {"frame", c.frame()},
            {"time", c.now()},
            {"timeScale", c.timeScale()},
            {"fixedFrameStep", c.fixedFrameStep()},
            {"masterVolume", w.masterVolume()},
            {"targetFrameRate", c.targetFrameRate()},
            {"quality", w.qualityLevel()},
            {"camera", cam ? json(cam->object()->path()) : json(nullptr)},
            {"sleepTimeout", w.sleepTimeout()}};
}

// Each frame phase's time over the last frames, in the order the frame runs them.
json frameJson(const World& w) {
    json phases = json::array();
    for (const FrameTimes::Phase& p : w.frameTimes().summary())
        phases.push_back({{"phase", p.name}, {"meanMs", p.meanMs}, {"maxMs", p.maxMs}, {"lastMs", p.lastMs}});
    return {{"frames", w.frameTimes().frames()}, {"phases", phases}};
}

json logJson(std::size_t& cursor) {
    json lines = json::array();
    for (const auto& l : Log::takeSince(cursor))
        lines.push_back({{"level", std::string(toString(l.level))}, {"text", l.text}});
    return {{"lines", lines}};
}

json sceneTreeJson(World& w) {
    json roots = json::array();
    for (const Object* r : w.roots()) roots.push_back(treeJson(*r));
    return {{"scene", w.activeSceneName()}, {"roots", roots}};
}

bool printState(Session& s, const Args& a) {
    const std::string& what = a[0].text;
    json j;
    if (what == "prefs") {
        j = prefsJson(s.app.prefs());
    } else if (what == "world") {
        j = worldJson(s.world);
    } else if (what == "frame") {
        j = frameJson(s.world);
    } else if (what == "log") {
        j = logJson(s.logCursor);
    } else if (what == "tree") {
        j = sceneTreeJson(s.world);
    } else if (what == "focus") {
        const UiSystem* ui = s.world.findSystem<UiSystem>();
        const Component* f = ui ? ui->keyFocus() : nullptr;
        j = {{"focus", f ? json(f->object()->path()) : json(nullptr)}};
    } else {
        Target tg;
        if (!s.resolve(what, tg)) return false;
        if (tg.destroyed)
            j = {{"destroyed", true}};
        else if (tg.object)
            j = objectJson(*tg.object);
        else if (const auto* shown = dynamic_cast<const Inspectable*>(tg.asset))
            j = shown->state();
        else if (tg.asset)
            j = assetState(*tg.asset);
        else
            j = {{"value", *tg.plain}};
    }
    tidyNumbers(j);
    s.out << j.dump() << "\n";
    return true;
}

struct Command {
    const char* name;
    std::vector<Param> params;
    bool (*run)(Session&, const Args&);
};

// Every command: its name, its arguments in order, and what runs it. docs/automation.md says what
// each one does.
const Command commands[] = {
    {"load", {{Kind::Scene, "SCENE"}}, loadScene},
    {"frames", {{Kind::Frames, "N"}}, runFrames},
    {"seconds", {{Kind::Seconds, "S"}}, runFrames},
    {"press", {{Kind::Button, "TARGET"}}, pressButton},
    {"slide", {{Kind::Slider, "TARGET"}, {Kind::Number, "VALUE"}}, dragSlider},
    {"type", {{Kind::InputField, "TARGET"}, {Kind::Text, "TEXT"}}, typeText},
    {"call", {{Kind::Type, "TYPE"}, {Kind::Text, "OPERATION"}, {Kind::Text, "ARG", true}}, callOperation},
    {"set", {{Kind::PlainField, "TARGET"}, {Kind::Text, "VALUE"}}, setField},
    {"move", {{Kind::Object, "TARGET"}, {Kind::Object, "DESTINATION"}}, moveObject},
    {"key", {{Kind::Key, "NAME"}, {Kind::DownUp, "down|up"}}, holdKey},
    {"background", {}, background},
    {"foreground", {}, foreground},
    {"clock", {{Kind::ClockStep, "+SECONDS"}}, moveClock},
    {"print", {{Kind::Text, "TARGET | prefs | world | log | tree | focus"}}, printState},
    {"screenshot", {{Kind::Text, "FILE"}}, takeScreenshot},
    {"quit", {}, quitRun},
};

std::string usage(const Command& c) {
    std::string u = c.name;
    for (const Param& p : c.params)
        u += p.optional ? std::string(" [") + p.name + "]" : std::string(" ") + p.name;
    return u;
}

}  // namespace

bool Automation::tokenize(const std::string& line, std::vector<std::string>& out, std::string& error) {
    out.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= line.size()) break;
        std::string tok;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    tok += line[i + 1];
                    i += 2;
                    continue;
                }
                if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                tok += line[i++];
            }
            if (!closed) {
                error = "unclosed quote";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') tok += line[i++];
        }
        out.push_back(tok);
    }
    return true;
}

namespace {

enum class LineRead { Line, End, TooLong, Failed };

// One line without its newline, read a character at a time so a line without end (a device, a
// damaged file) stops at kMaxScriptLine instead of filling the memory.
LineRead readLine(std::istream& in, std::string& line) {
    line.clear();
    char c;
    while (in.get(c)) {
        if (c == '\n') return LineRead::Line;
        if (line.size() == kMaxScriptLine) return LineRead::TooLong;
        line += c;
    }
    // A read that fails (a folder, an I/O error) sets badbit; the end of the text sets only eofbit.
    if (in.bad()) return LineRead::Failed;
    return line.empty() ? LineRead::End : LineRead::Line;
}

}  // namespace

int Automation::run(std::istream& in, const std::string& scriptName) {
    std::string line;
    int lineNo = 0;
    logCursor_ = Log::total();
    for (;;) {
        errno = 0;
        const LineRead got = readLine(in, line);
        if (got == LineRead::End) break;
        ++lineNo;
        // An editor's byte-order mark at the start is not part of the first command.
        if (lineNo == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        if (got != LineRead::Line) {
            out_.flush();
            err_ << scriptName << ":" << lineNo << ": ";
            if (got == LineRead::TooLong)
                err_ << "the line is longer than " << kMaxScriptLine << " characters\n";
            else
                err_ << "cannot read the script" << (errno ? std::string(": ") + std::strerror(errno) : "")
                     << "\n";
            return 2;
        }
        std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::vector<std::string> tokens;
        std::string error;
        if (!tokenize(line, tokens, error) || !execute(tokens, error)) {
            out_.flush();
            err_ << scriptName << ":" << lineNo << ": " << error << "\n";
            return 2;
        }
        out_.flush();
        if (quit_ || app_.world().quitRequested()) break;
    }
    return 0;
}

bool Automation::execute(const std::vector<std::string>& t, std::string& error) {
    Session s{app_, app_.world(), out_, logCursor_, quit_, error};
    const Command* c = nullptr;
    for (const Command& row : commands)
        if (t[0] == row.name) c = &row;
    if (!c) return s.fail("unknown command \"" + t[0] + "\"");
    const std::size_t given = t.size() - 1;
    std::size_t required = 0;
    for (const Param& p : c->params) required += p.optional ? 0 : 1;
    if (given < required || given > c->params.size()) return s.fail("usage: " + usage(*c));
    Args args(given);
    for (std::size_t i = 0; i < given; ++i) {
        args[i].text = t[i + 1];
        if (!readArg(s, c->name, c->params[i].kind, args[i])) return false;
    }
    return c->run(s, args);
}

}  // namespace kb::app
