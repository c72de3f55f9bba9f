#pragma once
// A launched projectile (arrow, bolt): its damage, how long it lasts, whether it has been released
// from what it stuck in and now falls free (a dead body drops the ones stuck in it, and the player
// may then pick them up), and the launch values the weapon sets.
//
// In flight it looks ahead along its motion each fixed step (the engine has no collision
// callbacks), damages the first solid thing on that path, sticks in it and goes back to the pool
// after lifetime.
#include <string>
#include <vector>

#include "platform/engine/Collider.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/render/Renderer.h"

namespace kit {

class Projectile : public engine::Behaviour {
    ENGINE_COMPONENT(Projectile, engine::Behaviour)
public:
    float damage = 10;    // hit points taken from what it strikes
    float lifetime = 0;   // seconds of game time from start before the object is removed; 0 keeps it
    bool falling = false;  // released: no longer stuck, drops under physics

    // Launch values (set by the weapon after InitializeProjectile).
    float damageAddBase = 0;  // damage bonus at a full pull
    float damageAdd = 0;      // damage bonus of this launch
    float velFactor = 1;      // launch speed relative to a full pull
    int objectPoolIndex = 0;  // slot it returns to; 0: destroyed instead
    float visibleDelay = 0;   // s before it is drawn (keeps it out of the player's face)

    // Run-time state.
    bool flying = false;  // launched and not yet stuck
    bool stuck = false;
    engine::Ref<engine::GameObject> struckObject;  // what it last hit

    /// Resets a pooled projectile for a new flight.
    void InitializeProjectile();

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    void Strike(const engine::RaycastHit& hit, engine::Vector3 direction);
    void StickIn(const engine::RaycastHit& hit, engine::Vector3 direction);
    void SetVisible(bool on);
    void Finish();

    engine::Ref<engine::Rigidbody> body_;
    std::vector<engine::Ref<engine::Renderer>> renderers_;
    std::vector<engine::Ref<engine::Collider>> colliders_;
    std::vector<bool> templateTriggers_;  // isTrigger of each of colliders_ as built
    std::string templateTag_;
    double launchedAt_ = 0;
    bool launched_ = false;  // InitializeProjectile has run: the pool and the lifetime timer are ours
    bool hidden_ = false;
    bool templateGravity_ = true;
};

} // namespace kit
