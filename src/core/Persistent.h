#pragma once
// Objects that live for the whole process (the advert manager, the in-game audio). Every scene that
// can be loaded first carries a copy, so starting any scene directly works; a copy that meets one
// already alive takes itself out at once, before it starts or is seen, so there is never a second.
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace game {

/// From Awake: publishes self in `instance` and keeps its object across scene loads, or, when
/// another live instance holds the place, deactivates its own object now and destroys it at the end
/// of the frame. Returns whether self is the instance.
template <class T>
bool ClaimPersistentInstance(T* self, engine::Ref<T>& instance) {
    if (instance && instance.get() != self) {
        engine::GameObject& copy = self->gameObject();
        copy.SetActive(false);
        engine::Destroy(&copy);
        return false;
    }
    instance = self;
    engine::DontDestroyOnLoad(&self->gameObject());
    return true;
}

} // namespace game
