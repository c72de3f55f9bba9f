/*
 * Walks from an object up to the root and files each live DamageReceiver under its role.
 */
#include "platform/kit/Damage.h"

#include "platform/engine/Codecs.h"

namespace kit {

ENGINE_REGISTER_ABSTRACT(DamageReceiver) {
    c.op("ApplyDamage", &DamageReceiver::ApplyDamage);
}

Receivers FindReceivers(const engine::GameObject& obj) {
    Receivers found;
    const engine::ClassInfo& receiver = DamageReceiver::StaticClass();
    for (const engine::GameObject* g = &obj; g; g = g->parent()) {
        for (const auto& c : g->components()) {
            if (c->isBeingDestroyed() || !c->classInfo().IsA(receiver)) continue;
            auto* r = static_cast<DamageReceiver*>(c.get());
            const auto i = static_cast<size_t>(r->role());
            // The first component found wins, so a second receiver of the same role on one object
            // is not reported.
            if (g == &obj && !found.self[i]) found.self[i] = r;
            // The walk starts at obj itself, so its own receiver takes precedence over an
            // ancestor's.
            if (!found.above[i]) found.above[i] = r;
        }
    }
    return found;
}

} // namespace kit
