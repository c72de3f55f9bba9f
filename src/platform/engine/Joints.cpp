/*
 * Builds Bullet constraints from joint components. CreateConstraint checks the two bodies, makes
 * one joint frame in world space from the object's transform and the virtual LocalFrame, converts
 * it into each body's space and passes both to the virtual Create. Each LocalFrame orients the
 * frame as the Bullet constraint made by the matching Create expects, so the two must be changed
 * together. Enabling, disabling and destroying a joint are reported to Physics through
 * JointActive.
 */
#include "platform/engine/Joints.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace engine {

ENGINE_REGISTER_ABSTRACT(Joint) {
    c.field("connectedBody", &Joint::connectedBody, "the other body; null joins this body to the world")
        .field("anchor", &Joint::anchor, "local point, default 0,0,0")
        .field("axis", &Joint::axis, "local axis, default 1,0,0")
        .field("enableCollision", &Joint::enableCollision, "default false: the joined bodies do not collide")
        .field("breakForce", &Joint::breakForce, "N, default infinite");
}

ENGINE_REGISTER(FixedJoint) {}

ENGINE_REGISTER(HingeJoint) {
    c.field("useLimits", &HingeJoint::useLimits, "default false")
        .field("minLimit", &HingeJoint::minLimit, "degrees, default 0")
        .field("maxLimit", &HingeJoint::maxLimit, "degrees, default 0");
}

ENGINE_REGISTER(CharacterJoint) {
    c.field("swingAxis", &CharacterJoint::swingAxis, "local, default 0,1,0")
        .field("lowTwistLimit", &CharacterJoint::lowTwistLimit, "degrees, default -20")
        .field("highTwistLimit", &CharacterJoint::highTwistLimit, "degrees, default 70")
        .field("swing1Limit", &CharacterJoint::swing1Limit, "degrees about swingAxis, default 40")
        .field("swing2Limit", &CharacterJoint::swing2Limit, "degrees about the third axis, default 40");
}

namespace {

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }

/// Rotation whose x axis is x and whose z axis is zHint made perpendicular to x.
Quaternion Basis(Vector3 xAxis, Vector3 zHint) {
    btVector3 x = ToBt(xAxis);
    // A zero axis cannot be normalized, so it falls back to x.
    if (x.length2() < 1e-12f) x = btVector3(1, 0, 0);
    x.normalize();
    btVector3 z = ToBt(zHint);
    // Removes the part of the hint that lies along x: for x = (1,0,0) and a hint of (1,0,1), z
    // becomes (0,0,1).
    z -= x * x.dot(z);
    // A hint parallel to x leaves nothing to normalize, so any perpendicular direction is taken.
    if (z.length2() < 1e-8f) {
        btVector3 p, q;
        btPlaneSpace1(x, p, q);
        z = q;
    }
    z.normalize();
    // z cross x, in this order, makes the frame right-handed; the result is already unit length.
    const btVector3 y = z.cross(x);
    // btMatrix3x3 takes its arguments row by row, so listing them this way puts the axes in the
    // columns.
    const btMatrix3x3 m(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    btQuaternion q;
    m.getRotation(q);
    return {q.x(), q.y(), q.z(), q.w()};
}

// Some unit vector at right angles to v; which one is up to btPlaneSpace1. A zero v is treated as
// z.
Vector3 Perpendicular(Vector3 v) {
    btVector3 p, q;
    btVector3 n = ToBt(v);
    if (n.length2() < 1e-12f) n = btVector3(0, 0, 1);
    btPlaneSpace1(n.normalized(), p, q);
    return {p.x(), p.y(), p.z()};
}

float Rad(float degrees) { return degrees * Mathf::Deg2Rad; }

} // namespace

Joint::~Joint() {
    if (registered_) Physics::JointActive(*this, false);
}

void Joint::OnActiveAndEnabledChanged(bool now) { Physics::JointActive(*this, now); }

// Bullet disables a constraint whose impulse passes the breaking threshold, so a disabled one
// means broken. With no constraint built this is false.
bool Joint::broken() const { return constraint_ && !constraint_->isEnabled(); }

// The roll about axis is arbitrary here, which does no harm to a fixed joint because both bodies
// get the same frame.
Quaternion Joint::LocalFrame() const { return Basis(axis, Perpendicular(axis)); }

// Returns a newly allocated constraint, or null on a setup error, while a body is not built yet,
// or when Create makes nothing. builtConnected_ changes only on success.
btTypedConstraint* Joint::CreateConstraint() {
    Rigidbody* rb = GetComponent<Rigidbody>();
    Rigidbody* other = connectedBody.get();
    if (!rb || rb == other) {
        if (!reported_)
            Debug::LogError(Concat(classInfo().name, " on '", gameObject().path(), "': ",
                                   rb ? "connectedBody is its own Rigidbody" : "needs a Rigidbody on the same object",
                                   "; the joint does nothing"));
        // Keeps later attempts from logging the same error again.
        reported_ = true;
        return nullptr;
    }
    // Waits until both bodies are in the world.
    if (!rb->body_ || (other && !other->body_)) return nullptr;
    btRigidBody& a = *rb->body_;
    // The world is represented by Bullet's shared static body, which sits at the identity
    // transform; that is why frameB below is simply the world-space frame.
    btRigidBody& b = other ? *other->body_ : btTypedConstraint::getFixedBody();
    const Transform& t = transform();
    const Quaternion q = t.rotation() * LocalFrame();
    const btTransform joint(btQuaternion(q.x, q.y, q.z, q.w), ToBt(t.TransformPoint(anchor)));
    // Both frames describe the same world pose at this moment, so the joint starts without error
    // and the current pose becomes its rest pose.
    const btTransform frameA = a.getWorldTransform().inverse() * joint;
    const btTransform frameB = other ? b.getWorldTransform().inverse() * joint : joint;
    btTypedConstraint* c = Create(a, b, frameA, frameB);
    if (!c) return nullptr;
    // Bullet compares impulses, not forces: 100 N with a 0.02 s step gives a threshold of 2 N·s.
    // An infinite force keeps Bullet's default, and a negative one counts as 0.
    if (std::isfinite(breakForce)) c->setBreakingImpulseThreshold(std::max(breakForce, 0.0f) * Time::fixedDeltaTime);
    builtConnected_ = other;
    return c;
}

btTypedConstraint* FixedJoint::Create(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB) {
    return new btFixedConstraint(a, b, frameA, frameB);
}

// Bullet hinges turn about the frame's z axis.
Quaternion HingeJoint::LocalFrame() const { return Basis(Perpendicular(axis), axis); }

btTypedConstraint* HingeJoint::Create(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB) {
    auto* hinge = new btHingeConstraint(a, b, frameA, frameB, false);
    // Sorted because Bullet treats a lower limit above the upper one as no limit; 45 and -10
    // become -10 to 45.
    if (useLimits) hinge->setLimit(Rad(std::min(minLimit, maxLimit)), Rad(std::max(minLimit, maxLimit)));
    return hinge;
}

// Bullet's cone twist: twist about x, swing span 1 about z, span 2 about y.
Quaternion CharacterJoint::LocalFrame() const { return Basis(axis, swingAxis); }

btTypedConstraint* CharacterJoint::Create(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB) {
    auto* cone = new btConeTwistConstraint(a, b, frameA, frameB);
    // The twist span is a half-angle applied both ways, so the defaults -20 and 70 allow 70
    // degrees to either side.
    const float twist = std::max(std::fabs(lowTwistLimit), std::fabs(highTwistLimit));
    cone->setLimit(Rad(std::fabs(swing1Limit)), Rad(std::fabs(swing2Limit)), Rad(twist));
    return cone;
}

} // namespace engine
