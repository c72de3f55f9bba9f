/*
 * Flies a launched projectile by ray casts instead of collision callbacks. Awake records the tag,
 * trigger flags and gravity as built, and InitializeProjectile puts them back for each flight, so
 * a launcher must call it first and set damageAdd and visibleDelay afterwards. From then on
 * FixedUpdate looks ahead for a solid hit and hands it to Strike, which deals the damage and
 * either lets the projectile drop or passes it to StickIn. Update runs the launch timers and ends
 * the flight through Finish. The flags flying, stuck and falling decide whether the look-ahead
 * still runs.
 */
#include "platform/kit/Projectile.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/kit/BreakableProp.h"
#include "platform/kit/CharacterHealth.h"
#include "platform/kit/Damage.h"
#include "platform/kit/ObjectPool.h"

namespace kit {

using engine::Vector3;

ENGINE_REGISTER(Projectile) {
    c.field("damage", &Projectile::damage, "10; hit points")
        .field("lifetime", &Projectile::lifetime, "0; seconds from start until removed, 0 keeps it")
        .field("falling", &Projectile::falling, "false; released from what it stuck in")
        .field("damageAddBase", &Projectile::damageAddBase, "0; damage bonus at a full pull")
        .field("damageAdd", &Projectile::damageAdd, "0; damage bonus of this launch")
        .field("velFactor", &Projectile::velFactor, "1; launch speed relative to a full pull")
        .field("objectPoolIndex", &Projectile::objectPoolIndex, "0; slot it returns to, 0: destroyed instead")
        .field("visibleDelay", &Projectile::visibleDelay, "0; s after launch before it is drawn")
        .field("flying", &Projectile::flying, "false; run-time state")
        .field("stuck", &Projectile::stuck, "false; run-time state")
        .field("struckObject", &Projectile::struckObject, "null; run-time state")
        .op("InitializeProjectile", &Projectile::InitializeProjectile);
}

void Projectile::Awake() {
    body_ = GetComponent<engine::Rigidbody>();
    for (engine::Renderer* r : gameObject().GetComponentsInChildren<engine::Renderer>(true)) renderers_.emplace_back(r);
    for (engine::Collider* c : gameObject().GetComponents<engine::Collider>()) {
        colliders_.emplace_back(c);
        // Kept index for index with colliders_, which is how InitializeProjectile finds the flag
        // that belongs to each collider.
        templateTriggers_.push_back(c->isTrigger);
    }
    templateTag_ = gameObject().tag;
    // Remembered because Strike turns gravity on when a projectile drops, which would otherwise
    // carry over into the next flight.
    templateGravity_ = body_ && body_->useGravity;
}

void Projectile::Start() {
    // A launched projectile is ended by Finish, which can return it to the pool; a delayed Destroy
    // here would remove the pooled object itself.
    if (launched_) return;  // the flight keeps its own timer
    if (lifetime < 0) {
        engine::Debug::LogWarning("Projectile '" + gameObject().path() + "': lifetime " +
                                  engine::FormatNumber(lifetime) + " is below 0; kept");
        return;
    }
    if (lifetime > 0) engine::Destroy(&gameObject(), lifetime);
}

void Projectile::InitializeProjectile() {
    // A pooled copy may come back from a dead body: untagged "Usable", solid, released.
    gameObject().tag = templateTag_;
    for (size_t i = 0; i < colliders_.size(); ++i)
        if (colliders_[i]) colliders_[i]->isTrigger = templateTriggers_[i];
    falling = false;
    stuck = false;
    flying = true;
    struckObject = nullptr;
    // The launch values go back to neutral here, so whatever a launcher set before this call is
    // lost.
    damageAdd = 0;
    velFactor = 1;
    visibleDelay = 0;
    launched_ = true;
    launchedAt_ = engine::Time::timeAsDouble;
    if (body_) {
        body_->isKinematic = false;
        body_->useGravity = templateGravity_;
    }
    // Hidden even with a visibleDelay of 0; the next Update then shows it.
    SetVisible(false);
}

void Projectile::SetVisible(bool on) {
    hidden_ = !on;
    for (auto& r : renderers_)
        if (r) r->SetEnabled(on);
}

void Projectile::Update() {
    if (!launched_) return;
    const double now = engine::Time::timeAsDouble;
    // The delay is read here and not at launch, since it is set only after InitializeProjectile
    // has returned.
    if (hidden_ && now >= launchedAt_ + visibleDelay) SetVisible(true);
    // Counts from launch, not from impact, so a projectile that stuck or dropped goes at the same
    // moment as one still flying.
    if (lifetime > 0 && now >= launchedAt_ + lifetime) Finish();
}

void Projectile::FixedUpdate() {
    if (!flying || stuck || falling || !body_ || body_->isKinematic) return;
    const Vector3 velocity = body_->velocity();
    const float speed = velocity.magnitude();
    // Too slow to give a direction; the division below needs a speed above zero.
    if (speed < 1e-4f) return;
    const Vector3 dir = velocity / speed;
    // Where this step will carry it, plus a little so a surface just ahead is not skipped.
    const float reach = speed * engine::Time::fixedDeltaTime + 0.05f;
    // With a 0.02 s step, 50 m/s gives a reach of 50 * 0.02 + 0.05 = 1.05 m.
    Vector3 origin = body_->position();
    float left = reach;
    // Its own colliders are not tested; trigger volumes are passed through, a few in a row at most.
    for (int i = 0; i < 4 && left > 0; ++i) {
        engine::RaycastHit hit;
        if (!engine::Physics::Raycast(origin, dir, hit, left, engine::Physics::DefaultRaycastLayers, &transform())) return;
        engine::Collider* c = hit.collider.get();
        if (c && !c->isTrigger) {
            Strike(hit, dir);
            return;
        }
        // Restarts 1 cm beyond the trigger so the next ray does not begin on the same surface, and
        // takes that centimetre off the remaining reach too. A trigger met at 0.4 m of 1.05 m
        // leaves 0.64 m.
        origin = hit.point + dir * 0.01f;
        left -= hit.distance + 0.01f;
    }
}

void Projectile::Strike(const engine::RaycastHit& hit, Vector3 direction) {
    engine::Collider* c = hit.collider.get();
    engine::GameObject& target = c->gameObject();
    struckObject = &target;
    const float amount = damage + damageAdd;
    // Steps back along the ray to where it began. After a trigger was passed, that is the restart
    // point and not the body's position.
    const Vector3 from = hit.point - direction * hit.distance;
    // Held by Ref: damage can kill, swap or remove what was hit.
    engine::Ref<engine::Collider> hitCollider(c);
    // The first receiver of the hit in this order: the part itself, the character, then the props.
    const Receivers found = FindReceivers(target);
    // The hit zone is looked up with On, the other roles with Above, and the loop stops replacing
    // the receiver once one is found. A single receiver therefore takes the damage, even when a
    // hit zone belongs to a character.
    DamageReceiver* receiver = found.On(ReceiverRole::HitZone);
    for (ReceiverRole role : {ReceiverRole::Character, ReceiverRole::Breakable, ReceiverRole::Explosive,
                              ReceiverRole::Mine, ReceiverRole::Falling})
        if (!receiver) receiver = found.Above(role);
    if (receiver) {
        Damage d = Damage::From(amount, direction, from, nullptr, DamageKind::Bullet, true);
        // Only a character is told which rigidbody was struck.
        if (receiver->role() == ReceiverRole::Character) d.hitBody = hit.rigidbody();
        receiver->TakeDamage(d);
    }

    // A target that died or broke is gone or going: nothing left to stick in, so it drops.
    const CharacterHealth* health = hitCollider ? hitCollider->GetComponentInParent<CharacterHealth>() : nullptr;
    const BreakableProp* breakable = hitCollider ? hitCollider->GetComponentInParent<BreakableProp>() : nullptr;
    // Evaluated after TakeDamage on purpose, so it sees the result of this very hit. The Ref is
    // tested first because the collider may no longer exist.
    const bool gone = !hitCollider || !hitCollider->gameObject().activeInHierarchy() || (health && health->dead) ||
                      (breakable && breakable->broken);
    if (gone) {
        flying = false;
        falling = true;
        // Keeps a fifth of the speed, so 50 m/s becomes 10 m/s, and falls from there. launched_
        // stays set, so a lifetime above 0 still removes it.
        body_->SetVelocity(body_->velocity() * 0.2f);
        body_->useGravity = true;
        return;
    }
    StickIn(hit, direction);
}

void Projectile::StickIn(const engine::RaycastHit& hit, Vector3 direction) {
    flying = false;
    stuck = true;
    // Motion is cleared before the body turns kinematic, after which FixedUpdate ignores it and it
    // follows its parent.
    body_->SetVelocity(Vector3::zero());
    body_->SetAngularVelocity(Vector3::zero());
    body_->isKinematic = true;
    // The pose is set in world terms before the parent changes, with the forward axis along the
    // flight direction.
    transform().SetPositionAndRotation(hit.point, engine::Quaternion::LookRotation(direction));
    transform().SetParent(&hit.collider->transform(), true);
}

void Projectile::Finish() {
    // Stops Update from finishing the same flight twice; the next InitializeProjectile sets it
    // again.
    launched_ = false;
    flying = false;
    if (objectPoolIndex != 0 && ObjectPool::instance) ObjectPool::instance->Return(&gameObject());
    else engine::Destroy(&gameObject());
}

} // namespace kit
