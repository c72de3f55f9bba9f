#pragma once
// The weapon view: moves the camera's field of view toward the current weapon's zoomed field of
// view while the scope is up and back to the normal one when it is down, sets the look control's
// zoomed sensitivity, and carries the reload and sway values the weapon reads.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/render/Camera.h"

namespace kit {

class LookState;
class PlayerCharacter;
class Weapon;

class AimRig : public engine::Behaviour {
    ENGINE_COMPONENT(AimRig, engine::Behaviour)
public:
    engine::Ref<engine::Camera> camera;  // null: the main camera
    float normalFOV = 60;    // degrees, scope down
    float zoomSpeed = 10;    // 1/s, exponential approach of the field of view

    bool reloading = false;          // a reload is running (the weapon writes it)
    float climbMove = 0;             // gun-lowering offset while climbing (the weapon writes it)
    float side = 0;                  // sideways sway, -1..1
    float horizontalBobOffset = 0;   // sideways bob

    // Found at first use (not data fields: their classes refer back to this one).
    engine::Ref<PlayerCharacter> playerCharacter;  // null: above this object, else the camera rig's player
    engine::Ref<LookState> mouseLook;  // null: the player character's, else the scene's

    void Start() override;
    void Update() override;

private:
    void FindRig();
    Weapon* CurrentWeapon() const;
};

} // namespace kit
