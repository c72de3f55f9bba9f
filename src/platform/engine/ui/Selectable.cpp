/*
 * Answers whether a widget is active and whether its scene is live.
 */
#include "platform/engine/ui/Selectable.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/World.h"

namespace engine {

ENGINE_REGISTER(Selectable) { c.field("interactable", &Selectable::interactable, "true"); }

bool Selectable::IsActive() const { return enabled() && gameObject().activeInHierarchy(); }

bool Selectable::InRunningScene() const {
    // An object that belongs to no scene counts as not running.
    const Scene* s = gameObject().scene();
    return s && s->isLive();
}

} // namespace engine
