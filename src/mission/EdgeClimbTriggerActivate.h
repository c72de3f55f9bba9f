#pragma once
// Makes a climbing edge of the kit live when anything enters this volume.
#include "platform/engine/Collider.h"
#include "platform/engine/Component.h"

namespace game {

class EdgeClimbTriggerActivate : public engine::Behaviour {
    ENGINE_COMPONENT(EdgeClimbTriggerActivate, engine::Behaviour)
public:
    engine::Ref<engine::BoxCollider> triggerToActivate;  // the edge-climbing volume, enabled on entry

    void OnTriggerEnter(engine::Collider& other) override;
};

} // namespace game
