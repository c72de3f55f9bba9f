// Trigger dispatch lives apart from World.cpp because it needs the collider type.
#include "platform/engine/Collider.h"
#include "platform/engine/World.h"

namespace engine {

void World::DispatchTriggers(const std::vector<TriggerEvent>& events) {
    for (const TriggerEvent& e : events) {
        Collider* self = e.trigger.get();
        Collider* other = e.other.get();
        if (!self || !other) continue;  // a side destroyed this step gets no callback
        GameObject& g = self ? self->gameObject() : other->gameObject();
        if (!g.activeInHierarchy()) continue;
        Ref<GameObject> keep = &g;
        for (size_t i = 0; keep && i < g.components_.size(); ++i) {
            Component* c = g.components_[i].get();
            if (!(c->classInfo().callbacks & kTriggers) || c->isBeingDestroyed()) continue;
            // Trigger messages reach disabled behaviours too; not inactive objects.
            switch (e.kind) {
            case TriggerEvent::Enter: c->OnTriggerEnter(*other); break;
            case TriggerEvent::Stay: c->OnTriggerStay(*other); break;
            case TriggerEvent::Exit: c->OnTriggerExit(*other); break;
            }
        }
    }
}

} // namespace engine
