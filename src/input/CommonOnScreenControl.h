#pragma once
// Marks an on-screen control object of the gameplay screen. No fields, no behaviour.
#include "platform/engine/Component.h"

namespace game {

class CommonOnScreenControl : public engine::Behaviour {
    ENGINE_COMPONENT(CommonOnScreenControl, engine::Behaviour)
};

} // namespace game
