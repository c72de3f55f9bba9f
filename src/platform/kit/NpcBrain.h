#pragma once
// The controller of a kit NPC enemy. Its enabled flag tells the weapon the character is alive
// and acting; holdFire, when set, makes every NPC hold its fire (the game sets it while the
// final-kill bullet flies). Movement and attacks come with the NPC work.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/kit/NavAgent.h"

namespace kit {

class NpcBrain : public engine::Behaviour {
    ENGINE_COMPONENT(NpcBrain, engine::Behaviour)
public:
    engine::Ref<NavAgent> agent;  // null: the NavAgent on this object

    /// Every NPC holds its fire while this returns true (null: never).
    static inline bool (*holdFire)() = nullptr;
    static bool HoldingFire() { return holdFire && holdFire(); }

    NavAgent* Agent();
};

} // namespace kit
