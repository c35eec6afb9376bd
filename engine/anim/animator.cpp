/*
 * Moves objects between poses and swings them in loops, driven by named boolean flags. Motions
 * come from JSON or setMotions, and setBool records both a flag's value and the order in which
 * flags were turned on. Once a frame AnimSystem::lateFrame calls advance, which ties motions to
 * one track per target object, picks a goal pose for each track, blends towards it and lays the
 * loops on top. Animators join the system when enabled and leave when disabled or destroyed; the
 * link is cleared from both ends, so either may be destroyed first.
 */
#include "engine/anim/animator.hpp"

#include <algorithm>
#include <cmath>

#include "engine/anim/anim_system.hpp"
#include "engine/core/field_json.hpp"

namespace kb {

namespace {

// Degrees, applied z, then x, then y, as scene rotations are.
glm::quat fromEuler(const glm::vec3& deg) {
    const glm::vec3 r = glm::radians(deg);
    glm::quat q(1, 0, 0, 0);
    // The product is y * x * z, and the rightmost factor acts on a vector first. Zero angles are
    // skipped because they would only multiply by the identity.
    if (r.y != 0) q = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    if (r.x != 0) q = q * glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    if (r.z != 0) q = q * glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return q;
}

// On failure out keeps its value, so the caller's default survives. Zero is accepted; for seconds
// it means an instant change and for cycle a pose instead of a loop.
bool nonNegativeNumber(const json& v, float& out, BindContext& ctx) {
    if (!v.is_number() || v.get<double>() < 0) {
        ctx.error("expected a number not below 0");
        return false;
    }
    out = v.get<float>();
    return true;
}

}  // namespace

namespace {
struct AnimMotionJson {
    static bool fromJson(const json& j, AnimMotion& out, BindContext& ctx);
    static json toJson(const AnimMotion& m);
};
}  // namespace

const FieldCodec& FieldTraits<AnimMotion, void>::codec() {
    return codecOf<AnimMotion, AnimMotionJson>();
}

// Carries on after a bad key so that one pass reports every problem in the motion. The parsing
// call stands before "&& ok" for that reason: the other way round, an earlier error would skip it.
bool AnimMotionJson::fromJson(const json& j, AnimMotion& out, BindContext& ctx) {
    if (!j.is_object()) {
        ctx.error(
            "expected a motion: {\"flag\", \"target\", \"position\", \"rotation\", \"seconds\", \"cycle\", "
            "\"phase\"}");
        return false;
    }
    out = AnimMotion{};
    // Errors are placed by this pointer: with the base "/motions/2", a bad phase is reported at
    // "/motions/2/phase". It is put back after the loop, so a missing flag is reported against the
    // motion itself.
    const std::string base = ctx.pointer;
    bool ok = true;
    for (const auto& [key, v] : j.items()) {
        ctx.pointer = base + "/" + key;
        if (key == "flag") {
            if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
                ctx.error("expected the name of a flag");
                ok = false;
            } else {
                out.flag = v.get<std::string>();
            }
        } else if (key == "target") {
            // "." is the animator's own object, which is also what no target means.
            if (!(v.is_string() && v.get_ref<const std::string&>() == "."))
                ok = ObjectRefJson::fromJson(v, out.target, ctx) && ok;
        } else if (key == "position") {
            // A vector that fails to parse leaves hasPosition false, so the pose blend falls back
            // to the rest position.
            out.hasPosition = vecFromJson(v, &out.position.x, 3, ctx);
            ok = out.hasPosition && ok;
        } else if (key == "rotation") {
            out.hasRotation = vecFromJson(v, &out.rotation.x, 3, ctx);
            ok = out.hasRotation && ok;
        } else if (key == "seconds") {
            ok = nonNegativeNumber(v, out.seconds, ctx) && ok;
        } else if (key == "cycle") {
            ok = nonNegativeNumber(v, out.cycle, ctx) && ok;
        } else if (key == "phase") {
            ok = nonNegativeNumber(v, out.phase, ctx) && ok;
        } else {
            ctx.error("unknown motion key \"" + key +
                      "\" (a motion has flag, target, position, rotation, seconds, cycle, phase)");
            ok = false;
        }
    }
    ctx.pointer = base;
    if (!j.contains("flag")) {
        ctx.error("a motion needs a \"flag\"");
        ok = false;
    }
    return ok;
}

// Position and rotation are written only if the motion has them, and cycle and phase only above 0,
// which keeps a plain pose motion short.
json AnimMotionJson::toJson(const AnimMotion& m) {
    json j = {{"flag", m.flag}, {"seconds", m.seconds}};
    j["target"] = ObjectRefJson::toJson(m.target);
    if (m.hasPosition) j["position"] = vecToJson(&m.position.x, 3);
    if (m.hasRotation) j["rotation"] = vecToJson(&m.rotation.x, 3);
    if (m.cycle > 0) j["cycle"] = m.cycle;
    if (m.phase > 0) j["phase"] = m.phase;
    return j;
}

Animator::~Animator() {
    if (system_) system_->remove(*this);
}

void Animator::describe(Describer<Animator>& d) {
    d.field("flags", &Animator::flagNames_);
    d.field("motions", &Animator::motions_);
}

// Turning on a flag that is already on still makes it the newest. After walk (1) and sit (2) the
// sit pose wins; setting walk again gives it 3 and walk wins. Turning a flag off keeps its old
// number, which advance ignores while the flag is off.
void Animator::setBool(const std::string& name, bool on) {
    values_[name] = on;
    ++flagEdits_;
    if (on) setAt_[name] = ++writes_;
}

// The cleared lists no longer match motions_ in size, which makes the next advance rebuild them.
// Rest poses are taken afresh then, from wherever the targets stand at that moment.
void Animator::setMotions(std::vector<AnimMotion> m) {
    motions_ = std::move(m);
    tracks_.clear();
    motionTrack_.clear();
    motionOn_.clear();
}

void Animator::onEnable() {
    if (World* w = world()) w->system<AnimSystem>().add(*this);
}

void Animator::onDisable() {
    if (system_) system_->remove(*this);
}

// The target must not be null. Motions on the same object share a track, so their poses compete
// and their loops add up in one place.
int Animator::trackOf(Object* target) {
    for (std::size_t i = 0; i < tracks_.size(); ++i)
        if (tracks_[i].target.get() == target) return static_cast<int>(i);
    // First seen: where the scene put it is its rest pose.
    Track t;
    t.target = ObjectRef(target);
    t.restPos = t.fromPos = t.pos = target->localPosition();
    t.restRot = t.fromRot = t.rot = target->localRotation();
    // Weights are indexed by the motion's place in the whole list, not in the track's own list.
    // Starting from 0 lets a loop fade in.
    t.loopWeight.assign(motions_.size(), 0);
    tracks_.push_back(std::move(t));
    return static_cast<int>(tracks_.size() - 1);
}

void Animator::advance(double dt) {
    if (motions_.empty()) return;
    const float step = static_cast<float>(dt);
    // Each motion's track is found once: a target stays the same object for the motion's life (when
    // it is destroyed its track finds nothing and rests), so no frame resolves targets again.
    if (motionTrack_.size() != motions_.size()) {
        motionTrack_.assign(motions_.size(), -1);
        unresolved_ = true;
    }
    if (unresolved_) {
        unresolved_ = false;
        for (std::size_t i = 0; i < motions_.size(); ++i) {
            if (motionTrack_[i] >= 0) continue;
            const AnimMotion& m = motions_[i];
            // No target means the animator's own object, while a target that was set but cannot be
            // found is tried again next frame.
            Object* o = m.target.wasSet() ? m.target.get() : object();
            if (!o) {
                unresolved_ = true;
                continue;
            }
            motionTrack_[i] = trackOf(o);
            // Each track lists its motions in the animator's order, which decides ties and sums.
            std::vector<int>& list = tracks_[motionTrack_[i]].motions;
            // A target found late may bring a lower index than those already listed: adding 1 to
            // {0, 3} must give {0, 1, 3}.
            list.insert(std::upper_bound(list.begin(), list.end(), static_cast<int>(i)), static_cast<int>(i));
        }
    }
    // The flags are read again only when one was set.
    if (seenFlagEdits_ != flagEdits_ || motionOn_.size() != motions_.size()) {
        // The size check beside the edit count catches a new motion list when no flag has changed.
        seenFlagEdits_ = flagEdits_;
        motionOn_.resize(motions_.size());
        motionSetAt_.resize(motions_.size());
        for (std::size_t i = 0; i < motions_.size(); ++i) {
            const AnimMotion& m = motions_[i];
            motionOn_[i] = getBool(m.flag);
            auto at = motionOn_[i] ? setAt_.find(m.flag) : setAt_.end();
            motionSetAt_[i] = at == setAt_.end() ? 0 : at->second;
        }
    }

    for (Track& tr : tracks_) {
        Object* o = tr.target.get();
        if (!o) continue;
        // The pose motion whose flag was set true last wins; with none true the target rests.
        int goal = -1;
        std::uint64_t latest = 0;
        bool looping = false;
        for (const int i : tr.motions) {
            const AnimMotion& m = motions_[i];
            const bool on = motionOn_[i];
            if (m.cycle > 0) {
                float& w = tr.loopWeight[i];
                const float want = on ? 1.0f : 0.0f;
                const float before = w;
                // Seconds is the fade time of a loop: at 0.2 s and a step of 1/60 s the weight
                // moves by 1/12 a frame, so it takes 12 frames. The clamp stops it exactly at 0 or
                // 1.
                const float fade = m.seconds > 0 ? step / m.seconds : 1.0f;
                w += std::clamp(want - w, -fade, fade);
                // The frame in which the weight reaches 0 still counts as looping, so the
                // transform is written once more without the loop's offset.
                looping = looping || w > 0 || w != before;
                continue;
            }
            if (!on) continue;
            const std::uint64_t when = motionSetAt_[i];
            // Motions with the same flag share a number, so ">=" lets the later one in the list
            // win.
            if (goal < 0 || when >= latest) {
                goal = static_cast<int>(i);
                latest = when;
            }
        }
        if (goal != tr.goal) {
            // The blend starts from the current pose without loop offsets, so a change of goal
            // halfway through does not jump.
            tr.fromPos = tr.pos;
            tr.fromRot = tr.rot;
            tr.t = 0;
            // Going back to rest takes the seconds of the motion being left, as rest has none of
            // its own.
            tr.seconds = motions_[goal >= 0 ? goal : tr.goal].seconds;
            tr.goal = goal;
        }
        // Read before t advances, so the frame that brings t to 1 still writes the final pose.
        const bool moving = tr.t < 1;
        if (moving) {
            tr.t = tr.seconds > 0 ? std::min(1.0f, tr.t + step / tr.seconds) : 1.0f;
            const AnimMotion* m = goal >= 0 ? &motions_[goal] : nullptr;
            // A motion that sets only a rotation sends the position back to rest, and the reverse.
            const glm::vec3 toPos = m && m->hasPosition ? m->position : tr.restPos;
            const glm::quat toRot = m && m->hasRotation ? fromEuler(m->rotation) : tr.restRot;
            const float e = tr.t * tr.t * (3 - 2 * tr.t);  // eases in and out
            tr.pos = glm::mix(tr.fromPos, toPos, e);
            tr.rot = glm::slerp(tr.fromRot, toRot, e);
        }
        if (!moving && !looping) continue;  // at rest: leave the transform alone
        glm::vec3 pos = tr.pos;
        glm::quat rot = tr.rot;
        if (looping) {
            // Loops on a track share this clock, so those with equal cycles keep their phase
            // offsets whenever each was turned on.
            tr.clock += dt;
            for (const int i : tr.motions) {
                const AnimMotion& m = motions_[i];
                const float w = tr.loopWeight[i];
                if (m.cycle <= 0 || w <= 0) continue;
                // Phase is a fraction of a cycle: 0.5 shifts the sine by half a turn, so two legs
                // with phases 0 and 0.5 swing opposite ways.
                const float phase = static_cast<float>(2 * 3.14159265358979 * (tr.clock / m.cycle + m.phase));
                // Position moves to one side only and peaks twice a cycle, while rotation swings
                // both ways. With 30 degrees and full weight, a quarter cycle gives 30 and three
                // quarters give -30.
                pos += m.position * (w * std::abs(std::sin(phase)));
                rot = rot * fromEuler(m.rotation * (w * std::sin(phase)));
            }
        }
        o->setLocalPosition(pos);
        o->setLocalRotation(rot);
    }
}

// ---- the system ------------------------------------------------------------------------------------

AnimSystem::~AnimSystem() {
    // Animators that outlive the system would otherwise call remove on a destroyed object.
    for (Animator* a : animators_) a->system_ = nullptr;
}

void AnimSystem::add(Animator& a) {
    // A second entry in the list would advance the animator twice a frame.
    if (a.system_) return;
    a.system_ = this;
    animators_.push_back(&a);
}

void AnimSystem::remove(Animator& a) {
    // Makes a repeated call harmless, as when onDisable is followed by the destructor.
    if (a.system_ != this) return;
    a.system_ = nullptr;
    std::erase(animators_, &a);
}

void AnimSystem::lateFrame() {
    const double dt = world_.clock().deltaTime();
    const std::vector<Animator*> now = animators_;  // a motion may not change the list, but be safe
    for (Animator* a : now)
        if (a->system_ == this && a->isActiveAndEnabled()) a->advance(dt);
}

bool Animator::getBool(const std::string& name) const {
    // A flag that was never set reads as false, and find avoids adding it to the map.
    auto it = values_.find(name);
    return it != values_.end() && it->second;
}

bool Animator::hasFlag(const std::string& name) const {
    return values_.count(name) || std::find(flagNames_.begin(), flagNames_.end(), name) != flagNames_.end();
}

// Declared flags start as false and set values then overwrite them, so flags set without being
// declared appear too.
nlohmann::json Animator::state() const {
    nlohmann::json flags = nlohmann::json::object();
    for (const auto& n : flagNames_) flags[n] = false;
    for (const auto& [n, on] : values_) flags[n] = on;
    return {{"flags", flags}};
}

void registerAnimTypes() {
    // Registering again would free the type info that live animators point at.
    if (!TypeRegistry::get().find("Animator")) registerType<Animator>("Animator");
}

}  // namespace kb
