/*
 * Describes two small behaviours by name and registers them, so that they can be found in the type
 * registry.
 */
#include "engine/scene/builtin.hpp"

namespace kb {

void Activator::describe(Describer<Activator>& d) {
    // ShowIn and HideIn pass the strings "Show" and "Hide" to invoke, matching the names given
    // here.
    d.operation("Show", &Activator::Show);
    d.operation("Hide", &Activator::Hide);
    d.operation("Toggle", &Activator::Toggle);
    d.operation("ShowIn", &Activator::ShowIn);
    d.operation("HideIn", &Activator::HideIn);
}

void Activator::Show() {
    object()->setActive(true);
}
void Activator::Hide() {
    object()->setActive(false);
}
void Activator::Toggle() {
    object()->setActive(!object()->activeSelf());
}

void TriggerCounter::describe(Describer<TriggerCounter>& d) {
    d.field("begins", &TriggerCounter::begins);
    d.field("stays", &TriggerCounter::stays);
    d.field("ends", &TriggerCounter::ends);
    d.field("lastOther", &TriggerCounter::lastOther);
}

void TriggerCounter::onTriggerBegin(Object& other) {
    ++begins;
    lastOther = other.name();
}

void registerBuiltinTypes() {
    // Makes repeated calls harmless; Activator stands for both, as they are registered together.
    if (TypeRegistry::get().find("Activator")) return;
    registerType<Activator>("Activator");
    registerType<TriggerCounter>("TriggerCounter");
}

}  // namespace kb
