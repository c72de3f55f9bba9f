/*
 * Puts a component interface over a Bullet rigid body that Physics manages. Queries and pushes
 * first go through EnsureBody, which brings the body up to date and may still return null; reads
 * then fall back to the Transform or zero, and writes do nothing. Pushes and velocity writes also
 * skip kinematic bodies, and wake the body they change. MovePosition and MoveRotation instead
 * leave a target in the component, or write the Transform while the body isn't registered.
 */
#include "platform/engine/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include "platform/engine/Codecs.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace engine {

// Stored fields are written straight into the members, without a call to Bullet. freezeRotation
// shares its bits with constraints, so whichever is set last decides them: constraints 2 with
// freezeRotation on becomes 2 | 112 = 114, and turning it off gives 2 again.
ENGINE_REGISTER(Rigidbody) {
    c.field("mass", &Rigidbody::mass, "kg, default 1")
        .field("drag", &Rigidbody::drag, "linear damping 1/s, default 0")
        .field("angularDrag", &Rigidbody::angularDrag, "1/s, default 0.05")
        .field("useGravity", &Rigidbody::useGravity, "default true")
        .field("isKinematic", &Rigidbody::isKinematic, "default false; moved by its Transform, not by forces")
        .field("maxAngularVelocity", &Rigidbody::maxAngularVelocity, "rad/s, default 7")
        .field("constraints", &Rigidbody::constraints, "RigidbodyConstraints bits (freeze position 2|4|8, rotation 16|32|64), default 0")
        .field("sleepThreshold", &Rigidbody::sleepThreshold, "J/kg of kinetic energy below which it sleeps, default 0.005")
        .property<bool>("freezeRotation", [](const Rigidbody& r) { return r.freezeRotation(); },
                        [](Rigidbody& r, const bool& on) { r.SetFreezeRotation(on); }, "all three rotation bits")
        .op("WakeUp", &Rigidbody::WakeUp)
        .op("Sleep", &Rigidbody::Sleep);
}

namespace {
inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
} // namespace

Rigidbody::~Rigidbody() {
    if (registered_) Physics::BodyActive(*this, false);
}

void Rigidbody::OnActiveAndEnabledChanged(bool now) { Physics::BodyActive(*this, now); }

// Const so that getters can use it, hence the const_cast. body_ is read only after the flush, and
// callers must check the result for null.
btRigidBody* Rigidbody::EnsureBody() const {
    Physics::Flush();
    if (body_) Physics::ApplyBodyMode(const_cast<Rigidbody&>(*this));
    return body_;
}

Vector3 Rigidbody::velocity() const {
    btRigidBody* b = EnsureBody();
    return b ? FromBt(b->getLinearVelocity()) : Vector3::zero();
}

void Rigidbody::SetVelocity(Vector3 v) {
    if (btRigidBody* b = EnsureBody(); b && !isKinematic) {
        b->setLinearVelocity(ToBt(v));
        // Bullet doesn't integrate a sleeping body, so without waking it the new velocity would
        // not move it.
        b->activate(true);
    }
}

Vector3 Rigidbody::angularVelocity() const {
    btRigidBody* b = EnsureBody();
    return b ? FromBt(b->getAngularVelocity()) : Vector3::zero();
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
    if (btRigidBody* b = EnsureBody(); b && !isKinematic) {
        b->setAngularVelocity(ToBt(w));
        b->activate(true);
    }
}

Vector3 Rigidbody::position() const {
    btRigidBody* b = EnsureBody();
    if (!b) return transform().position();
    const btTransform& w = b->getWorldTransform();
    // Bullet's origin is the centre of mass, so the turned offset is taken off to get the object's
    // own position. With com_ (0, 1, 0), a quarter turn about z and origin (0, 5, 0), the offset
    // becomes (-1, 0, 0) and the result is (1, 5, 0).
    return FromBt(w.getOrigin()) - rotation() * com_;
}

Quaternion Rigidbody::rotation() const {
    btRigidBody* b = EnsureBody();
    if (!b) return transform().rotation();
    const btQuaternion q = b->getWorldTransform().getRotation();
    return {q.x(), q.y(), q.z(), q.w()};
}

Vector3 Rigidbody::worldCenterOfMass() const {
    btRigidBody* b = EnsureBody();
    return b ? FromBt(b->getWorldTransform().getOrigin()) : transform().position();
}

// Forces add up in Bullet until the step, while impulses change the velocity at once. Bullet
// divides by mass, so the mass-independent modes multiply by it first: an acceleration of 3 on 2
// kg is applied as 6 N. The lower bound keeps a zero or negative mass from cancelling or reversing
// the push.
void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    btRigidBody* b = EnsureBody();
    if (!b || isKinematic) return;
    switch (mode) {
    case ForceMode::Force: b->applyCentralForce(ToBt(force)); break;
    case ForceMode::Acceleration: b->applyCentralForce(ToBt(force * std::max(mass, 1e-7f))); break;
    case ForceMode::Impulse: b->applyCentralImpulse(ToBt(force)); break;
    case ForceMode::VelocityChange: b->applyCentralImpulse(ToBt(force * std::max(mass, 1e-7f))); break;
    }
    b->activate(true);
}

void Rigidbody::AddRelativeForce(Vector3 force, ForceMode mode) { AddForce(rotation() * force, mode); }

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 at, ForceMode mode) {
    btRigidBody* b = EnsureBody();
    if (!b || isKinematic) return;
    // Bullet expects the lever arm from the centre of mass, in world axes. A force of 10 along y,
    // applied 1 m along x from the centre, gives a torque of 10 about z.
    const btVector3 rel = ToBt(at) - b->getWorldTransform().getOrigin();
    const float m = std::max(mass, 1e-7f);
    switch (mode) {
    case ForceMode::Force: b->applyForce(ToBt(force), rel); break;
    case ForceMode::Acceleration: b->applyForce(ToBt(force * m), rel); break;
    case ForceMode::Impulse: b->applyImpulse(ToBt(force), rel); break;
    case ForceMode::VelocityChange: b->applyImpulse(ToBt(force * m), rel); break;
    }
    b->activate(true);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    btRigidBody* b = EnsureBody();
    if (!b || isKinematic) return;
    switch (mode) {
    case ForceMode::Force: b->applyTorque(ToBt(torque)); break;
    case ForceMode::Impulse: b->applyTorqueImpulse(ToBt(torque)); break;
    // Mass-independent modes change the spin directly (acceleration over one fixed step).
    case ForceMode::Acceleration:
        // setAngularVelocity doesn't apply the angular factor as applyTorque does, so it is
        // multiplied in here to keep frozen axes from spinning. With a step of 0.02 s, a torque of
        // 10 adds 0.2 rad/s.
        b->setAngularVelocity(b->getAngularVelocity() + ToBt(torque * Time::fixedDeltaTime) * b->getAngularFactor());
        break;
    case ForceMode::VelocityChange:
        b->setAngularVelocity(b->getAngularVelocity() + ToBt(torque) * b->getAngularFactor());
        break;
    }
    b->activate(true);
}

void Rigidbody::AddRelativeTorque(Vector3 torque, ForceMode mode) { AddTorque(rotation() * torque, mode); }

void Rigidbody::MovePosition(Vector3 p) {
    if (!registered_) {
        transform().SetPosition(p);
        return;
    }
    // Only the latest target is kept. Position and rotation are stored separately, so setting one
    // leaves the other alone.
    movePosition_ = p;
}

void Rigidbody::MoveRotation(Quaternion q) {
    if (!registered_) {
        transform().SetRotation(q);
        return;
    }
    moveRotation_ = q;
}

// Without a body the answer is false.
bool Rigidbody::IsSleeping() const {
    btRigidBody* b = EnsureBody();
    return b && !b->isActive();
}

void Rigidbody::WakeUp() {
    if (btRigidBody* b = EnsureBody()) b->activate(true);
}

void Rigidbody::Sleep() {
    btRigidBody* b = EnsureBody();
    if (!b || isKinematic) return;
    // Clearing both velocities before the state change means a later wake-up starts from rest
    // instead of resuming the old motion.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setActivationState(ISLAND_SLEEPING);
}

} // namespace engine
