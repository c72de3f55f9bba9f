#pragma once
// The player's visible body (third person): the weapon mesh it holds.
#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"

namespace kit {

class BodyModel : public engine::Behaviour {
    ENGINE_COMPONENT(BodyModel, engine::Behaviour)
public:
    engine::Ref<engine::Transform> weaponMesh;  // the weapon model seen in third person
};

} // namespace kit
