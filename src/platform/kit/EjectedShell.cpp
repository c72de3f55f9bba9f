/*
 * Gives a thrown shell a random spin and a limited life, then hands it back to the pool or
 * destroys it. InitializeShell arms the timer and Update does nothing until then, so a reused
 * shell needs that call each time it is thrown.
 */
#include "platform/kit/EjectedShell.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/kit/ObjectPool.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/Weapon.h"

namespace kit {

ENGINE_REGISTER(EjectedShell) {
    c.field("playerObj", &EjectedShell::playerObj, "null; set by the weapon")
        .field("dzAiming", &EjectedShell::dzAiming, "false; set by the weapon")
        .field("playerRigidbody", &EjectedShell::playerRigidbody, "null; set by the weapon")
        .field("weapon", &EjectedShell::weapon, "null; the weapon that threw it, for spin and duration")
        .field("rb", &EjectedShell::rb, "null; its own Rigidbody")
        .field("playerCharacter", &EjectedShell::playerCharacter, "null; set by the weapon")
        .field("gunObj", &EjectedShell::gunObj, "null; set by the weapon")
        .field("poolIndex", &EjectedShell::poolIndex, "0; slot it returns to, 0: destroyed instead")
        .op("InitializeShell", &EjectedShell::InitializeShell);
}

namespace {
// Shells draw from their own stream so that effects never shift the game's random sequence.
engine::RandomSource& ShellRandom() {
    // One generator with a fixed seed serves all shells, so the sequence of spins repeats from run
    // to run.
    static engine::RandomSource source{11};
    return source;
}
} // namespace

void EjectedShell::InitializeShell() {
    // Used when no weapon is set.
    float rotateUp = 0.25f, rotateSide = 0.25f, duration = 5;
    if (weapon) {
        rotateUp = weapon->shellRotateUp;
        rotateSide = weapon->shellRotateSide;
        duration = static_cast<float>(weapon->shellDuration);
    }
    if (!rb) rb = GetComponent<engine::Rigidbody>();
    if (rb && !rb->isKinematic) {
        engine::RandomSource& r = ShellRandom();
        // Up to half as much again as the setting: 0.25 draws between 0.25 and 0.375.
        const float side = r.Range(rotateSide, rotateSide * 1.5f);
        const float up = r.Range(rotateUp, rotateUp * 1.5f);
        rb->AddRelativeTorque(engine::Vector3::up() * side, engine::ForceMode::Impulse);
        rb->AddRelativeTorque(engine::Vector3::right() * up, engine::ForceMode::Impulse);
    }
    // Set even when there is no body to spin, so the shell is still removed.
    returnTime_ = engine::Time::time + duration;
    live_ = true;
}

void EjectedShell::Update() {
    if (!live_ || engine::Time::time < returnTime_) return;
    // Disarmed first, so a shell kept in the pool is not returned again before its next throw.
    live_ = false;
    if (poolIndex != 0 && ObjectPool::instance) ObjectPool::instance->Return(&gameObject());
    else engine::Destroy(&gameObject());
}

} // namespace kit
