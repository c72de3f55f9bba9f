#pragma once
// The camera rig on the main camera: which object is the player and which carries the weapon, so
// the view and the weapon code find them from the camera, whether the view is third person, and
// the easing of a kicked camera back to rest.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace kit {

class CameraRig : public engine::Behaviour {
    ENGINE_COMPONENT(CameraRig, engine::Behaviour)
public:
    engine::Ref<engine::GameObject> playerObj;  // the player object (PlayerCharacter, InputControl)
    engine::Ref<engine::GameObject> weaponObj;  // the object holding the weapons
    bool thirdPersonActive = false;
    bool rotating = false;       // the view is being turned by a scripted move; the weapon holds fire
    float zoomDistance = 0;      // third-person camera distance, m
    float kickReturnSpeed = 8;   // 1/s, how fast a kicked camera settles back to rest

    void LateUpdate() override;
};

} // namespace kit
