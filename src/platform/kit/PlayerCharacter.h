#pragma once
// The player's body as the rules see it: hit points and damage, the time of the latest hit, the
// scope state the weapon and HUD read, and death, which the game hears through its playerDeath slot.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/kit/Damage.h"

namespace kit {

class InputState;
class LookState;
class Weapon;

class PlayerMotor;
class AimRig;
class WeaponInventory;
class ImpactEffects;
class AimPivot;

class PlayerCharacter : public DamageReceiver {
    ENGINE_COMPONENT(PlayerCharacter, DamageReceiver)
public:
    static constexpr ReceiverRole kRole = ReceiverRole::Player;

    float hitPoints = 100;
    float maximumHitPoints = 100;
    bool invulnerable = false;

    // Scope and HUD state read by the weapon and the mission screen.
    bool zoomed = false;
    engine::Ref<engine::GameObject> zoomImage;  // scope overlay
    bool showAmmo = true;
    bool canBackstab = false;
    bool restarting = false;  // the level is being left; input holds fire

    // The rig's parts, found on this object and its children at start when not set in data.
    engine::Ref<PlayerMotor> playerMotor;
    engine::Ref<AimRig> aimRig;
    engine::Ref<WeaponInventory> weaponInventory;
    engine::Ref<InputState> inputControl;
    engine::Ref<LookState> mouseLook;
    engine::Ref<ImpactEffects> impactEffects;
    engine::Ref<AimPivot> aimPivot;

    // Run-time state.
    bool dead = false;
    float lastHitTime = -16;  // game time of the latest hit the player landed
    // The latest attack on the player, for the HUD's damage feedback (run-time state).
    engine::Ref<engine::Transform> lastDamageSource;
    float lastDamageAmount = 0;
    float lastDamageTime = -16;

    ReceiverRole role() const override { return kRole; }
    /// A direct hit. Death comes once, when hit points reach 0.
    void TakeDamage(const Damage& damage) override;
    /// Records the game time of the player's latest hit.
    void UpdateHitTime();
    /// A hit reported by the LeanCollider: the copy of this frame's next unpaired direct hit (no
    /// effect), or when there is none, a hit of its own. See LeanCollider.h.
    void TakeLeanDamage(const Damage& damage);

    void Awake() override;
    /// Looks again for rig parts still missing: a rig built in code gets them after Awake.
    void Start() override;
    /// Raises the scope while zoomHold is held and the current weapon can zoom and is not
    /// reloading; each change goes to the game's zoomChange slot.
    void Update() override;

private:
    void FindRig();
    /// The weapon in hand, or null.
    Weapon* CurrentWeapon() const;
    void TakeHit(float damage);
    void Die();

    int directHitFrame_ = -1;
    int unpairedDirectHits_ = 0;  // direct hits of directHitFrame_ no lean copy has claimed
};

} // namespace kit
