#include "app/automation.hpp"

#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>

#include "engine/core/field_json.hpp"
#include "engine/core/meta.hpp"
#include "engine/platform/clock.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/components.hpp"
#include "engine/render/render_system.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/widgets.hpp"

namespace kb::app {

namespace {

bool toNumber(const std::string& s, double& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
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
            auto r = std::to_chars(buf, buf + sizeof buf, f);
            double shortest = 0;
            std::from_chars(buf, r.ptr, shortest);
            j = shortest;
        }
    } else if (j.is_structured()) {
        for (auto& e : j) tidyNumbers(e);
    }
}

// The object over the middle of a shown button that takes the touch there instead of it, if any.
const Object* coveringObject(World& world, const Object& button) {
    UiSystem* ui = world.findSystem<UiSystem>();
    if (!ui || !button.activeInHierarchy()) return nullptr;
    const glm::ivec2 size = Input::screenSize();
    ui->layout(size.x > 0 && size.y > 0 ? glm::vec2(size) : glm::vec2(1280, 720));
    const std::optional<Rect2D> r = ui->rectOf(&button);
    if (!r) return nullptr;
    const Object* top = ui->blockerAt({r->x + r->w / 2, r->y + r->h / 2});
    for (const Object* o = top; o; o = o->parent())
        if (o == &button) return nullptr;
    return top;
}

json vec(const glm::vec3& v) {
    return json::array({tidy(v.x), tidy(v.y), tidy(v.z)});
}

json componentJson(const Component& c) {
    json j = c.state();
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

void Automation::frames(long n) {
    for (long i = 0; i < n && !app_.world().quitRequested(); ++i) app_.frame();
}

int Automation::run(std::istream& in, const std::string& scriptName) {
    std::string line;
    int lineNo = 0;
    logCursor_ = Log::total();
    while (std::getline(in, line)) {
        ++lineNo;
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
    World& w = app_.world();
    const std::string& cmd = t[0];
    auto need = [&](std::size_t n, const char* form) {
        if (t.size() == n) return true;
        error = std::string("usage: ") + form;
        return false;
    };

    // Finds what a TARGET names. Objects and components resolve to their object.
    auto resolveField = [&](const std::string& targetText, FieldRef& ref) {
        // @Type.field or @Type.field[i]
        std::size_t dot = targetText.find('.');
        if (dot == std::string::npos || dot < 2) {
            error = "expected @Type.field, not \"" + targetText + "\"";
            return false;
        }
        std::string type = targetText.substr(1, dot - 1);
        std::string field = targetText.substr(dot + 1);
        std::size_t br = field.find('[');
        if (br != std::string::npos) {
            if (field.back() != ']') {
                error = "bad index in \"" + targetText + "\"";
                return false;
            }
            std::string idx = field.substr(br + 1, field.size() - br - 2);
            std::size_t i = 0;
            auto r = std::from_chars(idx.data(), idx.data() + idx.size(), i);
            if (r.ec != std::errc() || r.ptr != idx.data() + idx.size()) {
                error = "bad index in \"" + targetText + "\"";
                return false;
            }
            ref.index = i;
            field = field.substr(0, br);
        }
        const TypeInfo* info = TypeRegistry::get().find(type);
        if (!info) {
            error = "unknown type \"" + type + "\"";
            return false;
        }
        ref.field = info->field(field);
        if (!ref.field) {
            error = type + " has no field \"" + field + "\"";
            return false;
        }
        auto live = w.componentsOfType(info);
        if (live.empty() && !ref.field->isStatic) {
            error = "no live " + type;
            return false;
        }
        ref.component = live.empty() ? nullptr : live.front();
        return true;
    };
    auto resolve = [&](const std::string& targetText, Target& out) {
        if (targetText.rfind("tag:", 0) == 0) {
            out.object = w.findWithTag(targetText.substr(4));
            if (!out.object) error = "no active object tagged \"" + targetText.substr(4) + "\"";
            return out.object != nullptr;
        }
        if (!targetText.empty() && targetText[0] == '@') {
            FieldRef ref;
            if (!resolveField(targetText, ref)) return false;
            out = ref.field->target(ref.component, ref.index);
            if (!out.found()) {
                error = "nothing at \"" + targetText + "\"";
                return false;
            }
            if (out.component) out.object = out.component->object();
            return true;
        }
        out.object = w.find(targetText);
        if (!out.object) error = "no object \"" + targetText + "\"";
        return out.object != nullptr;
    };
    auto resolveObject = [&](const std::string& targetText) -> Object* {
        Target tg;
        if (!resolve(targetText, tg)) return nullptr;
        if (!tg.object) error = "\"" + targetText + "\" is not an object";
        return tg.object;
    };
    // A player's finger reaches only the topmost thing on the screen: a widget under a panel cannot
    // be tapped, dragged or typed into, so a script may not do it either.
    auto reachable = [&](const Object& o, const std::string& targetText, const char* doing) {
        const Object* over = coveringObject(app_.world(), o);
        if (over)
            error = "\"" + targetText + "\" is covered by \"" + over->path() + "\": a player cannot " + doing;
        return over == nullptr;
    };
    auto number = [&](const std::string& s, double& v) {
        if (toNumber(s, v)) return true;
        error = "expected a number, not \"" + s + "\"";
        return false;
    };

    if (cmd == "frames") {
        if (!need(2, "frames N")) return false;
        double n;
        if (!number(t[1], n) || n < 0 || n != std::floor(n)) {
            error = "frames needs a whole number of frames, not \"" + t[1] + "\"";
            return false;
        }
        frames(static_cast<long>(n));
        return true;
    }
    if (cmd == "seconds") {
        if (!need(2, "seconds S")) return false;
        double s;
        if (!number(t[1], s) || s < 0) return false;
        frames(std::lround(s / app_.frameStep()));
        return true;
    }
    if (cmd == "load") {
        if (!need(2, "load SCENE")) return false;
        double idx;
        int index = toNumber(t[1], idx) ? static_cast<int>(idx) : w.sceneIndex(t[1]);
        if (index < 0 || index >= static_cast<int>(w.sceneList().size())) {
            error = "no scene \"" + t[1] + "\" in the scene list";
            return false;
        }
        std::uint64_t before = w.sceneLoads();
        w.loadScene(index);
        for (int i = 0; i < 600 && w.sceneLoads() == before; ++i) app_.frame();
        if (w.sceneLoads() == before) {
            error = "scene \"" + t[1] + "\" did not load (see the error log)";
            return false;
        }
        app_.frame();  // the new scene's start hooks
        return true;
    }
    if (cmd == "press") {
        if (!need(2, "press TARGET")) return false;
        Object* o = resolveObject(t[1]);
        if (!o) return false;
        auto* b = o->getComponent<Button>();
        if (!b) {
            error = "\"" + t[1] + "\" has no button";
            return false;
        }
        if (!reachable(*o, t[1], "tap it")) return false;
        b->press();
        return true;
    }
    if (cmd == "slide") {
        if (!need(3, "slide TARGET VALUE")) return false;
        Object* o = resolveObject(t[1]);
        if (!o) return false;
        auto* s = o->getComponent<Slider>();
        double v;
        if (!s) {
            error = "\"" + t[1] + "\" has no slider";
            return false;
        }
        if (!number(t[2], v) || !reachable(*o, t[1], "drag it")) return false;
        if (o->activeInHierarchy() && s->enabled()) s->setValue(static_cast<float>(v));
        return true;
    }
    if (cmd == "type") {
        if (!need(3, "type TARGET TEXT")) return false;
        Object* o = resolveObject(t[1]);
        if (!o) return false;
        auto* f = o->getComponent<InputField>();
        if (!f) {
            error = "\"" + t[1] + "\" has no input field";
            return false;
        }
        if (!reachable(*o, t[1], "type into it")) return false;
        f->type(t[2]);
        return true;
    }
    if (cmd == "call") {
        if (t.size() != 3 && t.size() != 4) return need(0, "call TYPE OPERATION [ARG]");
        const TypeInfo* info = TypeRegistry::get().find(t[1]);
        if (!info) {
            error = "unknown type \"" + t[1] + "\"";
            return false;
        }
        const OperationInfo* op = info->operation(t[2]);
        if (!op) {
            error = t[1] + " has no operation \"" + t[2] + "\"";
            return false;
        }
        json arg = t.size() == 4 ? scriptValue(t[3]) : json(nullptr);
        std::string why;
        if (op->arity == 1 && arg.is_null()) {
            error = t[1] + "." + t[2] + " needs an argument";
            return false;
        }
        if (!op->checkArg(arg, why)) {
            error = t[1] + "." + t[2] + " " + why;
            return false;
        }
        auto live = w.componentsOfType(info);
        if (live.empty()) {
            error = "no live " + t[1];
            return false;
        }
        op->call(*live.front(), arg);
        return true;
    }
    if (cmd == "set") {
        if (!need(3, "set TARGET VALUE")) return false;
        if (t[1].empty() || t[1][0] != '@') {
            error = "set needs a field target @Type.field";
            return false;
        }
        FieldRef ref;
        if (!resolveField(t[1], ref)) return false;
        if (!ref.field->plain || ref.index) {
            error = "\"" + t[1] + "\" is not a plain field";
            return false;
        }
        struct Ctx : BindContext {
            std::string why;
            Object* resolveObject(const std::string&) override { return nullptr; }
            Asset* resolveAsset(const std::string&, const std::string&) override { return nullptr; }
            void error(const std::string& reason) override { why = reason; }
        } ctx;
        json v = scriptValue(t[2]);
        // A text field takes the text as written, even when it looks like a number.
        if (ref.field->get(ref.component).is_string()) v = t[2];
        if (!ref.field->set(ref.component, v, ctx)) {
            error = "\"" + t[1] + "\": " + ctx.why;
            return false;
        }
        return true;
    }
    if (cmd == "move") {
        if (!need(3, "move TARGET DESTINATION")) return false;
        Object* o = resolveObject(t[1]);
        if (!o) return false;
        Object* d = resolveObject(t[2]);
        if (!d) return false;
        o->setPosition(d->position());
        o->setRotation(d->rotation());
        return true;
    }
    if (cmd == "key") {
        if (!need(3, "key NAME down|up")) return false;
        static const std::pair<const char*, Key> names[] = {
            {"left", Key::Left},     {"right", Key::Right},
            {"up", Key::Up},         {"down", Key::Down},
            {"w", Key::W},           {"a", Key::A},
            {"s", Key::S},           {"d", Key::D},
            {"space", Key::Space},   {"enter", Key::Enter},
            {"escape", Key::Escape}, {"backspace", Key::Backspace},
            {"p", Key::P},           {"r", Key::R}};
        const Key* key = nullptr;
        for (const auto& [n, k] : names)
            if (t[1] == n) key = &k;
        if (!key) {
            error = "unknown key \"" + t[1] + "\"";
            return false;
        }
        if (t[2] != "down" && t[2] != "up") {
            error = "key needs down or up, not \"" + t[2] + "\"";
            return false;
        }
        Input::setKey(*key, t[2] == "down");
        return true;
    }
    if (cmd == "background" || cmd == "foreground") {
        if (!need(1, cmd == "background" ? "background" : "foreground")) return false;
        w.setApplicationPaused(cmd == "background");
        return true;
    }
    if (cmd == "clock") {
        if (!need(2, "clock +SECONDS")) return false;
        double s;
        if (t[1].empty() || t[1][0] != '+' || !toNumber(t[1].substr(1), s) || s < 0) {
            error = "clock needs +SECONDS, not \"" + t[1] + "\"";
            return false;
        }
        LocalClock::advance(std::chrono::microseconds(GameClock::toMicros(s)));
        return true;
    }
    if (cmd == "screenshot") {
        if (!need(2, "screenshot FILE")) return false;
        RenderSystem* r = app_.renderer();
        if (!r) {
            error = "no window: start without --headless";
            return false;
        }
        std::string why;
        if (!r->screenshot(t[1], why)) {
            error = "screenshot: " + why;
            return false;
        }
        return true;
    }
    if (cmd == "quit") {
        if (!need(1, "quit")) return false;
        quit_ = true;
        return true;
    }
    if (cmd == "print") {
        if (!need(2, "print TARGET | prefs | world | log | tree")) return false;
        const std::string& what = t[1];
        json j;
        if (what == "prefs") {
            j = json::object();
            for (const auto& e : app_.prefs().all()) {
                json v = std::visit([](const auto& x) { return json(x); }, e.value);
                j[e.key] = {{"type", std::string(toString(e.type))}, {"value", v}};
            }
        } else if (what == "world") {
            const GameClock& c = w.clock();
            Camera* cam = activeCamera(w);
            j = {{"scene", w.activeSceneName()},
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
        } else if (what == "log") {
            json lines = json::array();
            for (const auto& l : Log::takeSince(logCursor_))
                lines.push_back({{"level", std::string(toString(l.level))}, {"text", l.text}});
            j = {{"lines", lines}};
        } else if (what == "tree") {
            json roots = json::array();
            for (const Object* r : w.roots()) roots.push_back(treeJson(*r));
            j = {{"scene", w.activeSceneName()}, {"roots", roots}};
        } else {
            Target tg;
            if (!resolve(what, tg)) return false;
            if (tg.destroyed)
                j = {{"destroyed", true}};
            else if (tg.object)
                j = objectJson(*tg.object);
            else if (tg.asset)
                j = tg.asset->state();
            else
                j = {{"value", *tg.plain}};
        }
        tidyNumbers(j);
        out_ << j.dump() << "\n";
        return true;
    }
    error = "unknown command \"" + cmd + "\"";
    return false;
}

}  // namespace kb::app
