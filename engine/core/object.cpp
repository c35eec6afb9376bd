/*
 * Stores each object's transform relative to its parent and works out world values on demand by
 * walking up the parents. Setters that take world values convert them into the parent's space
 * first. Transform setters end in touchTransform(), which is how transformVersion() reveals a
 * change.
 */
#include "engine/core/object.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/world.hpp"

namespace kb {

namespace {
// Shared by all objects, so versions from different objects can be compared.
std::uint64_t g_transformCounter = 1;
}

void Object::setActive(bool on) {
    if (active_ == on) return;
    active_ = on;
    // Without a world only the flag changes; activeInHierarchy_ is left as it was.
    if (world_) world_->activationChanged(this);
}

void Object::refreshActive(bool parentActive) {
    // A child's own active_ is untouched, so it regains its former state when the parent is active
    // again.
    activeInHierarchy_ = parentActive && active_;
    for (Object* c : children_) c->refreshActive(activeInHierarchy_);
}

Object* Object::findChild(const std::string& n) const {
    for (Object* c : children_)
        if (c->name_ == n && !c->pendingDestroy_) return c;
    return nullptr;
}

std::string Object::path() const {
    if (!parent_) return name_;
    return parent_->path() + "/" + name_;
}

void Object::touchTransform() {
    localVersion_ = ++g_transformCounter;
}

std::uint64_t Object::transformVersion() const {
    std::uint64_t v = localVersion_;
    // Moving a parent writes nothing to its children: with the parent at 9 and the child at 5, the
    // child reports 9.
    for (const Object* p = parent_; p; p = p->parent_) v = std::max(v, p->localVersion_);
    return v;
}

glm::mat4 Object::worldMatrix() const {
    // Scale applies first, then rotation, then translation.
    glm::mat4 m = glm::translate(glm::mat4(1), localPos_) * glm::mat4_cast(localRot_) *
                  glm::scale(glm::mat4(1), localScale_);
    return parent_ ? parent_->worldMatrix() * m : m;
}

glm::vec3 Object::position() const {
    if (!parent_) return localPos_;
    return glm::vec3(parent_->worldMatrix() * glm::vec4(localPos_, 1));
}

void Object::setPosition(const glm::vec3& p) {
    if (!parent_) {
        localPos_ = p;
    } else {
        // Undoes the parent's transform, which needs an invertible matrix, so no ancestor may have
        // a zero scale.
        localPos_ = glm::vec3(glm::inverse(parent_->worldMatrix()) * glm::vec4(p, 1));
    }
    touchTransform();
}

glm::quat Object::rotation() const {
    return parent_ ? parent_->rotation() * localRot_ : localRot_;
}

void Object::setRotation(const glm::quat& q) {
    localRot_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    touchTransform();
}

glm::vec3 Object::eulerAngles() const {
    return glm::degrees(glm::eulerAngles(rotation()));
}

namespace {
// Euler angles in degrees, applied z, then x, then y (the usual order for game content).
glm::quat fromEuler(const glm::vec3& deg) {
    glm::vec3 r = glm::radians(deg);
    glm::quat q(1, 0, 0, 0);
    // Turns about one axis (wheels, steering) are the common case: skip the zero angles.
    if (r.y != 0) q = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    if (r.x != 0) q = q * glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    if (r.z != 0) q = q * glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return q;
}
}  // namespace

void Object::setEulerAngles(const glm::vec3& deg) {
    setRotation(fromEuler(deg));
}

void Object::rotate(const glm::vec3& deg) {
    // Multiplying on the right turns the object about its own axes, and normalizing stops rounding
    // errors from building up over repeated calls.
    localRot_ = glm::normalize(localRot_ * fromEuler(deg));
    touchTransform();
}

void Object::setLocalPosition(const glm::vec3& p) {
    localPos_ = p;
    touchTransform();
}
void Object::setLocalRotation(const glm::quat& q) {
    localRot_ = glm::normalize(q);
    touchTransform();
}
void Object::setLocalScale(const glm::vec3& s) {
    localScale_ = s;
    touchTransform();
}

}  // namespace kb
