#pragma once
// The look control as the kit reads it: the aim rig scales its sensitivity while the scope is up,
// and the camera rig leaves alone a camera that the look control turns itself. The game's look
// component extends this and lists these fields in its own table.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace kit {

class LookState : public engine::Behaviour {
    ENGINE_COMPONENT(LookState, engine::Behaviour)
public:
    /// The scene's look control; set by the game's component when it is created.
    static inline engine::Ref<LookState> active;

    float sensitivity = 4;     // designer; degrees per unit of look input
    float sensitivityAmt = 4;  // in use: the aim rig scales it while zoomed
};

} // namespace kit
