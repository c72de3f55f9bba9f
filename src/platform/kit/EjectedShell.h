#pragma once
// A spent shell thrown out of the weapon: spins, falls under physics, and goes back to the object
// pool after the weapon's shellDuration.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Rigidbody.h"

namespace kit {

class PlayerCharacter;
class Weapon;

class EjectedShell : public engine::Behaviour {
    ENGINE_COMPONENT(EjectedShell, engine::Behaviour)
public:
    engine::Ref<engine::GameObject> playerObj;
    bool dzAiming = false;
    engine::Ref<engine::Rigidbody> playerRigidbody;
    engine::Ref<Weapon> weapon;
    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<PlayerCharacter> playerCharacter;
    engine::Ref<engine::GameObject> gunObj;
    int poolIndex = 0;

    /// Starts the spin (the weapon's shellRotateUp / shellRotateSide) and the lifetime
    /// (shellDuration) after the weapon has placed and pushed the shell.
    void InitializeShell();

    void Update() override;

private:
    float returnTime_ = 0;
    bool live_ = false;
};

} // namespace kit
