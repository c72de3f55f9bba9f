#pragma once
// A prop that breaks when its hit points run out (crates, bottles): swapped for its broken
// template, or deactivated without one.
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/kit/Damage.h"
#include "platform/engine/GameObject.h"

namespace kit {

class BreakableProp : public DamageReceiver {
    ENGINE_COMPONENT(BreakableProp, DamageReceiver)
public:
    static constexpr ReceiverRole kRole = ReceiverRole::Breakable;

    float hitPoints = 20;
    engine::Ref<engine::GameObject> brokenObject;  // template spawned in its place; may be null
    engine::Event onBreak;  // raised once, when it breaks
    bool broken = false;
    engine::Ref<engine::GameObject> brokenCopy;  // run-time: the spawned broken template

    ReceiverRole role() const override { return kRole; }
    void TakeDamage(const Damage& damage) override;
};

} // namespace kit
