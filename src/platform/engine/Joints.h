#pragma once
// Joints between the Rigidbody on this object and connectedBody (or the world when it is null).
// The anchor and axes are in this object's local space; the joint's rest pose is the pose the two
// bodies have when it is first built. Enough for ragdolls: character (cone-twist), hinge, fixed.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

class btTypedConstraint;
class btRigidBody;
class btTransform;

namespace engine {

class Rigidbody;

class Joint : public Component {
    ENGINE_COMPONENT(Joint, Component)
public:
    Ref<Rigidbody> connectedBody;
    Vector3 anchor{};          // local point the bodies are joined at
    Vector3 axis{1, 0, 0};     // local axis (twist axis of a character joint, hinge axis)
    bool enableCollision = false;  // whether the two joined bodies still collide
    float breakForce = Mathf::Infinity;  // N; the joint breaks beyond it

    ~Joint() override;

    /// True once the joint broke under breakForce.
    bool broken() const;
    void OnActiveAndEnabledChanged(bool now) override;

protected:
    friend class Physics;
    friend struct PhysicsInternal;
    /// The constraint for the two bodies; frames are the joint frame (LocalFrame) in each body.
    /// Not pure: the registry's factory code needs a complete class even for abstract bases.
    virtual btTypedConstraint* Create(btRigidBody&, btRigidBody&, const btTransform&, const btTransform&) {
        return nullptr;
    }
    /// The joint frame's orientation in this object's local space.
    virtual Quaternion LocalFrame() const;

private:
    /// The constraint between the built bodies, or null while a body is missing (reported once).
    btTypedConstraint* CreateConstraint();

    btTypedConstraint* constraint_ = nullptr;
    Rigidbody* builtConnected_ = nullptr;
    bool registered_ = false;
    bool pending_ = false;
    bool reported_ = false;
};

/// Holds the two bodies in their relative pose.
class FixedJoint : public Joint {
    ENGINE_COMPONENT(FixedJoint, Joint)
protected:
    btTypedConstraint* Create(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB) override;
};

/// Rotation about axis only, optionally between minLimit and maxLimit degrees.
class HingeJoint : public Joint {
    ENGINE_COMPONENT(HingeJoint, Joint)
public:
    bool useLimits = false;
    float minLimit = 0.0f;  // degrees
    float maxLimit = 0.0f;  // degrees

protected:
    btTypedConstraint* Create(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB) override;
    Quaternion LocalFrame() const override;
};

/// A ball joint with a twist limit about axis and two swing limits (about swingAxis and the third axis).
class CharacterJoint : public Joint {
    ENGINE_COMPONENT(CharacterJoint, Joint)
public:
    Vector3 swingAxis{0, 1, 0};
    float lowTwistLimit = -20.0f;  // degrees; the twist range is made symmetric (the larger side)
    float highTwistLimit = 70.0f;
    float swing1Limit = 40.0f;  // degrees about swingAxis
    float swing2Limit = 40.0f;  // degrees about the third axis

protected:
    btTypedConstraint* Create(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB) override;
    Quaternion LocalFrame() const override;
};

} // namespace engine
