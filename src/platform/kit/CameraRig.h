#pragma once
// The camera rig on the main camera: which object is the player and which carries the weapon, so
// the view and the weapon code find them from the camera, and whether the view is third person.
// Easing a kicked camera back to rest belongs here too and comes later.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace kit {

class CameraRig : public engine::Behaviour {
    ENGINE_COMPONENT(CameraRig, engine::Behaviour)
public:
    engine::Ref<engine::GameObject> playerObj;  // the player object (PlayerCharacter, InputControl)
    engine::Ref<engine::GameObject> weaponObj;  // the object holding the weapons
    bool thirdPersonActive = false;
};

} // namespace kit
