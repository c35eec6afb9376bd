#pragma once
// Generational handles: an index into the world's table and the generation of the entity in that slot.
// A handle to a destroyed entity finds nothing, and calls through a Ref to it do nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

namespace kb {

struct RawHandle {
    std::uint32_t index = 0;
    std::uint32_t gen = 0;
    bool isNull() const { return index == 0 && gen == 0; }
    std::uint64_t key() const { return (static_cast<std::uint64_t>(gen) << 32) | index; }
    bool operator==(const RawHandle&) const = default;
};

class Entity {
public:
    Entity() = default;
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;
    virtual ~Entity() = default;
    RawHandle handle() const { return handle_; }
    bool alive() const;  // registered in the current world and not yet removed

private:
    friend class World;
    RawHandle handle_;
};

// Looks a handle up in the current world; null when it was destroyed.
Entity* lookupEntity(RawHandle h);
void warnDeadHandle(const char* typeName);
std::string deadTypeName(const std::type_info& t);

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* p) : h_(p ? p->handle() : RawHandle{}) {}
    static Ref fromRaw(RawHandle h) {
        Ref r;
        r.h_ = h;
        return r;
    }

    T* get() const {
        if (h_.isNull()) return nullptr;
        return dynamic_cast<T*>(lookupEntity(h_));
    }
    // A call through a Ref to a destroyed entity goes to a fresh detached stand-in and logs one warning.
    T* operator->() const {
        if (T* p = get()) return p;
        warnDeadHandle(deadTypeName(typeid(T)).c_str());
        static thread_local std::unique_ptr<T> sink;
        sink = std::make_unique<T>();
        return sink.get();
    }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    RawHandle raw() const { return h_; }
    bool wasSet() const { return !h_.isNull(); }

private:
    RawHandle h_;
};

}  // namespace kb
