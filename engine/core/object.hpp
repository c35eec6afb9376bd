#pragma once
// A scene object: name, tag, active flag, place in the hierarchy, transform and components.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/handle.hpp"

namespace kb {

class Component;
class World;

class Object : public Entity {
public:
    Object() = default;
    explicit Object(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(const std::string& t) const { return tag_ == t; }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Raises enable and disable hooks of the components whose effective state changes.
    void setActive(bool on);

    Object* parent() const { return parent_; }
    std::size_t childCount() const { return children_.size(); }
    Object* child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    const std::vector<Object*>& children() const { return children_; }
    Object* findChild(const std::string& name) const;
    // Path from the scene root, e.g. "Canvas/PausePanel/Resume".
    std::string path() const;

    // World-space transform.
    glm::vec3 position() const;
    void setPosition(const glm::vec3& p);
    glm::quat rotation() const;
    void setRotation(const glm::quat& q);
    glm::vec3 eulerAngles() const;  // degrees
    void setEulerAngles(const glm::vec3& deg);
    // Turns the object about its own axes by the given angles in degrees (z, then x, then y).
    void rotate(const glm::vec3& deg);
    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::mat4 worldMatrix() const;

    // Local transform relative to the parent.
    const glm::vec3& localPosition() const { return localPos_; }
    void setLocalPosition(const glm::vec3& p);
    const glm::quat& localRotation() const { return localRot_; }
    void setLocalRotation(const glm::quat& q);
    const glm::vec3& localScale() const { return localScale_; }
    void setLocalScale(const glm::vec3& s);
    // Bumped by every change of this object's or a parent's transform (physics reads it to sync bodies).
    std::uint64_t transformVersion() const;

    const std::vector<Component*>& components() const { return components_; }
    template <class T>
    T* getComponent() const {
        for (Component* c : components_)
            if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    template <class T>
    T* getComponentInChildren() const {
        if (T* t = getComponent<T>()) return t;
        for (Object* c : children_)
            if (T* t = c->getComponentInChildren<T>()) return t;
        return nullptr;
    }

    bool pendingDestroy() const { return pendingDestroy_; }
    bool persistent() const { return persistent_; }
    int scene() const { return scene_; }
    World* world() const { return world_; }

private:
    friend class World;
    void refreshActive(bool parentActive);
    void touchTransform();

    std::string name_, tag_;
    bool active_ = true;
    bool activeInHierarchy_ = false;  // set when the world adopts the object
    bool pendingDestroy_ = false;
    bool persistent_ = false;
    bool dormant_ = false;  // built by a scene build that has not committed yet
    int scene_ = -1;
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
    std::vector<Component*> components_;
    glm::vec3 localPos_{0};
    glm::quat localRot_{1, 0, 0, 0};
    glm::vec3 localScale_{1};
    std::uint64_t localVersion_ = 1;
    World* world_ = nullptr;
};

using ObjectRef = Ref<Object>;

}  // namespace kb
