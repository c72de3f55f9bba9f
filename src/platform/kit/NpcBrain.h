#pragma once
// The controller of a kit NPC enemy. Its enabled flag tells the weapon the character is alive
// and acting; every NPC holds its fire while the game's holdNpcFire slot says so. Movement and
// attacks come with the NPC work.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/kit/GameSlots.h"
#include "platform/kit/NavAgent.h"

namespace kit {

class NpcBrain : public engine::Behaviour {
    ENGINE_COMPONENT(NpcBrain, engine::Behaviour)
public:
    engine::Ref<NavAgent> agent;  // null: the NavAgent on this object

    /// Every NPC holds its fire while the game's holdNpcFire slot returns true.
    static bool HoldingFire() { return GameSlots::holdNpcFire && GameSlots::holdNpcFire(); }

    NavAgent* Agent();
};

} // namespace kit
