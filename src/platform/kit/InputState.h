#pragma once
// The player's controls as the kit reads them: one snapshot a frame, filled by the game's input
// component, which extends this and lists these fields in its own table.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace kit {

class InputState : public engine::Behaviour {
    ENGINE_COMPONENT(InputState, engine::Behaviour)
public:
    /// The scene's input state; set by the game's component when it is created.
    static inline engine::Ref<InputState> active;

    float moveX = 0, moveY = 0;  // -1..1
    bool crouchHold = false;
    bool sprintHold = false;
    bool jumpPress = false;      // this frame only
    bool zoomHold = false;
    float mouseWheel = 0;        // weapon cycling; keeps the last value passed
    bool selectNextPress = false, selectPrevPress = false;  // this frame only
};

} // namespace kit
