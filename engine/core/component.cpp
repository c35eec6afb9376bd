/*
 * Hands a component's enabled changes to its world, and a behaviour's timed sequences and delayed
 * calls to the world's scheduler, filed under the behaviour's handle key so that they can be
 * stopped by owner.
 */
#include "engine/core/component.hpp"

#include "engine/core/meta.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"

namespace kb {

std::string Component::typeName() const {
    if (type_) return type_->name;
    return componentTypeName(typeid(*this));
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (World* w = world()) w->componentEnabledChanged(this);
}

void Behaviour::startSequence(Sequence seq) {
    World* w = world();
    if (!w || handle().isNull()) return;
    w->scheduler().start(handle().key(), std::move(seq));
}

void Behaviour::stopAllSequences() {
    if (World* w = world()) w->scheduler().stopOwner(handle().key());
}

void Behaviour::invoke(const std::string& operation, double seconds) {
    World* w = world();
    if (!w || handle().isNull()) return;
    const TypeInfo* t = type();
    // Checked now, so that a misspelt name is logged at the call and not when the time is up.
    if (!t || !t->operation(operation)) {
        Log::error("invoke: " + typeName() + " has no operation \"" + operation + "\"");
        return;
    }
    // The behaviour may be destroyed before the call is due, so the callback holds a Ref and does
    // nothing once that is empty.
    Ref<Behaviour> self(this);
    w->scheduler().invoke(handle().key(), operation, seconds, [self, operation] {
        if (Behaviour* b = self.get()) callOperation(*b, operation);
    });
}

void Behaviour::cancelInvoke(const std::string& operation) {
    if (World* w = world()) w->scheduler().cancelInvoke(handle().key(), operation);
}

bool Behaviour::isInvoking(const std::string& operation) const {
    World* w = world();
    return w && w->scheduler().isInvoking(handle().key(), operation);
}

}  // namespace kb
