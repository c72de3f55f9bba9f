#pragma once
// A weapon as the kit sees it: what the inventory, the motor, the aim rig, the scope and the shells
// read of the weapon in hand, and the calls they make. The game's weapon component extends it and
// lists these fields in its own table.
#include "platform/engine/Component.h"

namespace kit {

class Weapon : public engine::Behaviour {
    ENGINE_COMPONENT(Weapon, engine::Behaviour)
public:
    // Inventory.
    bool haveWeapon = false;   // owned: may be selected and cycled to
    bool cycleSelect = true;   // takes part in cycling
    int weaponNumber = 0;      // how selections name it

    // Scope.
    bool canZoom = true;
    float zoomFOV = 55;           // degrees, scope up
    float zoomFOVDz = 53;         // degrees, scope up while dead-zone aiming
    float zoomSensitivity = 0.3f; // look sensitivity scale while the scope is up

    // What the kit's NPCs hear.
    float shotNoise = 60;  // m a gun shot is heard; 0: silent

    // Ejected shells.
    float shellRotateUp = 0.25f;
    float shellRotateSide = 0.25f;
    int shellDuration = 5;  // s a shell lies before it goes

    /// Once at scene start, for every weapon, whether or not it is ever raised.
    virtual void SceneStartSetUp() = 0;
    /// Each time the weapon becomes the current weapon.
    virtual void InitializeWeapon() = 0;
    /// Abandons a pull in progress (a weapon switch).
    virtual void CancelWeaponPull() = 0;
    /// Asked by the motor while sprinting: true when a reload should start and end the sprint.
    virtual bool CheckForReload() = 0;
    /// Adds spare rounds from a pick-up, up to what the weapon can carry; returns the rounds taken.
    /// A weapon without spare rounds takes none.
    virtual int GiveAmmo(int rounds) {
        (void)rounds;
        return 0;
    }
};

} // namespace kit
