#pragma once
// A loose item placed under some other object in the scene (a crate, a shelf): at start it leaves
// its parent, keeping its place in the world, so it stays when that object moves or goes.
#include "platform/engine/Component.h"

namespace game {

class ItemPickup : public engine::Behaviour {
    ENGINE_COMPONENT(ItemPickup, engine::Behaviour)
public:
    void Start() override;
};

} // namespace game
