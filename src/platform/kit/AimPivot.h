#pragma once
// The pivot the weapon model hangs from: the offsets of its animation and whether dead-zone
// aiming is zooming.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace kit {

class AimPivot : public engine::Behaviour {
    ENGINE_COMPONENT(AimPivot, engine::Behaviour)
public:
    engine::Vector3 animOffsetTarg{};  // y adds to the weapon's yaw target, z to its roll
    bool deadzoneZooming = false;
};

} // namespace kit
