// The Bullet objects behind colliders, bodies and joints: building them, keeping a body's compound
// and mass in step with its colliders, the per-step settings, and writing moved bodies back.
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/Joints.h"
#include "platform/engine/PhysicsInternal.h"

namespace engine {

namespace {

// Collision groups: static geometry never pairs with static geometry or kinematic bodies, so a
// level of static colliders costs nothing per step.
enum : int {
    // Bullet pairs two objects only when each one's group is in the other's mask, so a change to a
    // mask in CreateObject or AddBody needs its counterpart on the other side, or the pair
    // silently vanishes.
    kGroupDynamic = 1,
    kGroupStatic = 2,
    kGroupKinematic = 4,
    kGroupStaticTrigger = 16,
    kGroupBodyTrigger = 32,
    kGroupAll = -1,
};

// Counts ancestors: a root gives 0, its grandchild 2. WriteBack sorts by this number.
int Depth(const GameObject& g) {
    int d = 0;
    for (const GameObject* p = g.parent(); p; p = p->parent()) ++d;
    return d;
}

} // namespace

// The search starts at the collider's own object and climbs, so the nearest registered body wins.
// An unregistered body is passed over and the search goes on above it; null means the collider is
// static.
Rigidbody* PhysicsInternal::FindBody(const Collider& c) {
    for (const GameObject* g = &c.gameObject(); g; g = g->parent())
        for (auto& comp : g->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->registered_) return rb;
    return nullptr;
}

// Does nothing for a collider without its own object, such as a compound child. The shape is left
// alone, so Attach can use it again.
void PhysicsInternal::DeleteObject(Collider& c) {
    State& s = S();
    if (!c.object_) return;
    // The world and the trigger list hold plain pointers to these, so both must let go before the
    // delete.
    s.world.removeCollisionObject(c.object_);
    if (c.object_->getInternalType() == btCollisionObject::CO_GHOST_OBJECT)
        std::erase(s.triggers, &c);
    delete c.object_;
    c.object_ = nullptr;
}

void PhysicsInternal::Detach(Collider& c) {
    // Must be worked out before DeleteObject clears object_: a body without an object of its own
    // is what marks a compound child.
    const bool child = !c.object_ && c.body_;
    DeleteObject(c);
    if (Rigidbody* rb = c.body_) {
        std::erase(rb->colliders_, &c);
        if (child && rb->compound_) {
            rb->compound_->removeChildShape(c.shape_);
            // Losing a child changes the centre of mass and the inertia, so the body needs a full
            // UpdateBody.
            rb->structureDirty_ = true;
            MarkDirty();
        }
        c.body_ = nullptr;
    }
}

// Gives a collider its own Bullet object: static when it has no body, kinematic when it follows
// one. Expects shape_ and body_ to be set already, as Attach does.
void PhysicsInternal::CreateObject(Collider& c) {
    State& s = S();
    const bool trigger = c.isTrigger;
    Rigidbody* rb = c.body_;
    btCollisionObject* o = trigger ? new btGhostObject() : new btCollisionObject();
    o->setCollisionShape(c.shape_);
    o->setUserPointer(&c);
    o->setUserIndex(kObjectCollider);
    o->setFriction(0.6f);
    // A new Bullet collision object starts out flagged static, so both flags are cleared before
    // the branch below picks one.
    int flags = o->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    // Overlaps are still detected, but nothing is pushed.
    if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    int group, mask;
    if (rb) {
        // Follows its body (triggers and triangle meshes cannot join the compound).
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        // Bullet skips a pair when neither object is active. Staying awake keeps this object
        // tested even against sleeping bodies.
        o->setActivationState(DISABLE_DEACTIVATION);
        group = trigger ? kGroupBodyTrigger : kGroupKinematic;
        mask = trigger ? kGroupAll : (kGroupDynamic | kGroupStaticTrigger | kGroupBodyTrigger);
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        // Counts as inactive, so a sleeping body resting on static geometry costs no contact test.
        o->setActivationState(ISLAND_SLEEPING);
        group = trigger ? kGroupStaticTrigger : kGroupStatic;
        // A static trigger leaves out both static groups, so it never pairs with level geometry or
        // with other static triggers.
        mask = trigger ? (kGroupDynamic | kGroupKinematic | kGroupBodyTrigger) : (kGroupDynamic | kGroupBodyTrigger);
    }
    o->setCollisionFlags(flags);
    // The pose goes in before the object is added, because Bullet computes the broadphase box from
    // it at that moment.
    o->setWorldTransform(ShapeWorld(c));
    s.world.addCollisionObject(o, group, mask);
    if (trigger) s.triggers.push_back(&c);
    c.object_ = o;
}

// Builds or rebuilds a collider's place in the world. Detach comes first so that no compound or
// object still points at the old shape when it is released. The shape itself is rebuilt only if
// its data or the scale changed; a mere change of owner reuses it.
void PhysicsInternal::Attach(Collider& c) {
    c.pending_ = false;
    Detach(c);
    const Transform& t = c.transform();
    const Vector3 scale = t.lossyScale();
    if (!c.shape_ || c.ShapeChanged() || !(scale == c.builtScale_)) {
        c.ReleaseShape();
        c.builtScale_ = scale;
        c.shapeFailed_ = !c.BuildShape(scale);
        if (c.shapeFailed_) c.ReleaseShape();
    }
    c.builtTrigger_ = c.isTrigger;
    c.syncedVersion_ = t.version();
    if (!c.shape_) return;  // bad data, reported by BuildShape
    c.shape_->setUserPointer(&c);
    Rigidbody* rb = FindBody(c);
    c.body_ = rb;
    if (rb) rb->colliders_.push_back(&c);
    // Solid convex shapes are only listed here; UpdateBody puts them in the compound later.
    // Triggers and concave shapes get a separate object at once.
    if (rb && !c.isTrigger && !c.IsConcave()) {
        rb->structureDirty_ = true;
        MarkDirty();
    } else {
        CreateObject(c);
    }
}

btVector3 PhysicsInternal::Inertia(Rigidbody& rb) {
    // Bullet treats mass 0 as immovable, so a dynamic body keeps at least this tiny mass.
    const float m = std::max(rb.mass, 1e-7f);
    btVector3 inertia(0, 0, 0);
    if (rb.compound_->getNumChildShapes() > 0) rb.compound_->calculateLocalInertia(m, inertia);
    else inertia.setValue(m * 0.1f, m * 0.1f, m * 0.1f);
    return inertia;
}

// Puts the body in the world as kinematic or dynamic. Bullet fixes group and mask when a body is
// added, so a change of mode has to take it out and add it again, with mass and flags set before
// the add.
void PhysicsInternal::AddBody(Rigidbody& rb) {
    State& s = S();
    btRigidBody* b = rb.body_;
    if (b->isInWorld()) s.world.removeRigidBody(b);
    const bool kinematic = rb.isKinematic;
    int flags = b->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        b->setMassProps(0, btVector3(0, 0, 0));
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
        // Forced, because the plain setter refuses to leave DISABLE_DEACTIVATION; the dynamic
        // branch relies on the same call to get out of that state.
        b->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        if (rb.builtKinematic_) {
            // Leaves kinematic control at rest, not with the speed of its last move.
            b->setLinearVelocity(btVector3(0, 0, 0));
            b->setAngularVelocity(btVector3(0, 0, 0));
            // Bullet derives a kinematic body's speed from the gap between this pose and the world
            // transform; closing it leaves no leftover motion.
            b->setInterpolationWorldTransform(b->getWorldTransform());
        }
        SetMassProps(rb);
        b->forceActivationState(ACTIVE_TAG);
        b->setDeactivationTime(0);
    }
    // Written after setMassProps, which flags a body of mass 0 as static. These saved flags drop
    // that again, so a kinematic body is kinematic only.
    b->setCollisionFlags(flags);
    b->updateInertiaTensor();
    rb.builtKinematic_ = kinematic;
    rb.builtMass_ = rb.mass;
    s.world.addRigidBody(b, kinematic ? kGroupKinematic : kGroupDynamic,
                         kinematic ? (kGroupDynamic | kGroupStaticTrigger | kGroupBodyTrigger) : kGroupAll);
}

// Creates the body with an empty compound and adds it to the world. The children come later, when
// UpdateBody handles the structureDirty_ set at the end. Calling it for a built body only clears
// pending_.
void PhysicsInternal::BuildBody(Rigidbody& rb) {
    rb.pending_ = false;
    if (rb.body_) return;
    rb.compound_ = new btCompoundShape(true, 0);
    btRigidBody::btRigidBodyConstructionInfo info(std::max(rb.mass, 1e-7f), nullptr, rb.compound_);
    info.m_friction = 0.6f;
    rb.body_ = new btRigidBody(info);
    rb.body_->setUserPointer(&rb);
    rb.body_->setUserIndex(kObjectBody);
    // Without this flag the world would write its own gravity over the one ApplySettings gives
    // each body, as it does whenever a body is added.
    rb.body_->setFlags(rb.body_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    const Transform& t = rb.transform();
    const btTransform pose = BodyWorld(rb, t.position(), t.rotation());
    rb.body_->setWorldTransform(pose);
    rb.body_->setInterpolationWorldTransform(pose);
    rb.syncedVersion_ = t.version();
    AddBody(rb);
    rb.structureDirty_ = true;
}

// Rebuilds the compound from the collider list. Bullet takes a body's origin as its centre of
// mass, so the first pass finds the centre and the second adds each child relative to it. Mass,
// pose and broadphase box follow, in that order, because they depend on the new children.
void PhysicsInternal::UpdateBody(Rigidbody& rb) {
    State& s = S();
    btCompoundShape& compound = *rb.compound_;
    while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    struct Child {
        Collider* c;
        Vector3 pos;
        Quaternion rot;
    };
    std::vector<Child> children;
    Vector3 weighted{};
    float total = 0;
    for (Collider* c : rb.colliders_) {
        // Triggers and concave shapes have their own object and add neither shape nor weight.
        if (c->object_) continue;
        Child ch{c, {}, {}};
        RelativePose(rb, *c, ch.pos, ch.rot);
        btVector3 lo, hi;
        c->shape_->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 e = hi - lo;
        // The weight is the volume of the shape's bounding box; the floor keeps a flat shape from
        // counting as nothing. Volumes 1 at x = 0 and 3 at x = 4 put the centre at 12 / 4 = 3, so
        // the children sit at -3 and +1.
        const float w = std::max(e.x() * e.y() * e.z(), 1e-9f);
        weighted += ch.pos * w;
        total += w;
        children.push_back(ch);
    }
    rb.com_ = total > 0 ? weighted / total : Vector3::zero();
    for (const Child& ch : children) compound.addChildShape(btTransform(ToBt(ch.rot), ToBt(ch.pos - rb.com_)), ch.c->shape_);

    btRigidBody* b = rb.body_;
    // AddBody also sets the mass and inertia, so the cheaper branch below is only for children
    // that moved.
    if (rb.isKinematic != rb.builtKinematic_ || rb.structureDirty_) {
        AddBody(rb);
    } else if (!rb.isKinematic) {
        SetMassProps(rb);
        b->updateInertiaTensor();
        rb.builtMass_ = rb.mass;
    }
    const Transform& t = rb.transform();
    // WriteBack subtracts the rotated com_ from the body's origin, so the body must be placed anew
    // whenever com_ changes.
    const btTransform pose = BodyWorld(rb, t.position(), t.rotation());
    b->setWorldTransform(pose);
    // A rebuild can shift the origin; without this Bullet could take the jump of a kinematic body
    // for speed.
    if (rb.structureDirty_) b->setInterpolationWorldTransform(pose);
    s.world.updateSingleAabb(b);
    // Cached pairs still hold contact data made for the old child shapes; dropping it makes Bullet
    // start afresh.
    if (rb.structureDirty_ && b->getBroadphaseHandle())
        s.world.getPairCache()->cleanProxyFromPairs(b->getBroadphaseHandle(), &s.dispatcher);
    rb.structureDirty_ = rb.posesDirty_ = false;
    rb.syncedVersion_ = t.version();
    for (Collider* c : rb.colliders_) c->syncedVersion_ = c->transform().version();
}

void PhysicsInternal::ReleaseJoint(Joint& j) {
    if (!j.constraint_) return;
    // The world may already be gone, in which case only the constraint itself is left to free.
    if (state) state->world.removeConstraint(j.constraint_);
    delete j.constraint_;
    j.constraint_ = nullptr;
    j.builtConnected_ = nullptr;
}

void PhysicsInternal::BuildJoint(Joint& j) {
    btTypedConstraint* c = j.CreateConstraint();
    // With no constraint made, pending_ stays as it was, so a waiting joint is still marked as
    // waiting.
    if (!c) return;
    j.pending_ = false;
    j.constraint_ = c;
    // Bullet's second argument disables collisions between the linked bodies, hence the negation.
    S().world.addConstraint(c, !j.enableCollision);
}

// Takes the body apart in order of dependence: joints first, since a constraint refers to its
// bodies, then the colliders' own objects, the body, and last the compound it used as its shape.
void PhysicsInternal::RemoveBody(Rigidbody& rb) {
    State& s = S();
    for (Joint* j : s.joints) {
        if (!j->constraint_) continue;
        if (&j->constraint_->getRigidBodyA() == rb.body_ || &j->constraint_->getRigidBodyB() == rb.body_) {
            ReleaseJoint(*j);
            // Marked for rebuilding, as the joint itself outlives the body.
            j->pending_ = true;
        }
    }
    // Its colliders find their new owner (an ancestor's body, or none) at the next flush.
    auto colliders = std::exchange(rb.colliders_, {});
    for (Collider* c : colliders) {
        // DeleteObject is enough here: the whole compound goes below, so children need not be
        // taken out one by one.
        DeleteObject(*c);
        c->body_ = nullptr;
        if (c->registered_) Physics::MarkPending(*c);
    }
    if (rb.body_) {
        s.world.removeRigidBody(rb.body_);
        delete rb.body_;
        rb.body_ = nullptr;
    }
    delete rb.compound_;
    rb.compound_ = nullptr;
    // A move queued for this body must not reach one built later.
    rb.movePosition_.reset();
    rb.moveRotation_.reset();
}

// A change of mode needs the full re-add; a new mass alone is set in place. A kinematic body's
// mass edit waits until AddBody makes it dynamic.
void PhysicsInternal::ApplyMode(Rigidbody& rb) {
    btRigidBody* b = rb.body_;
    if (rb.isKinematic != rb.builtKinematic_) AddBody(rb);
    else if (!rb.isKinematic && rb.mass != rb.builtMass_) {
        SetMassProps(rb);
        b->updateInertiaTensor();
        rb.builtMass_ = rb.mass;
    }
}

void PhysicsInternal::SetMassProps(Rigidbody& rb) {
    rb.body_->setMassProps(std::max(rb.mass, 1e-7f), Inertia(rb));
    rb.applied_.sleepThreshold = -1;  // worked out again for the new inertia
}

void PhysicsInternal::ApplySleepThreshold(Rigidbody& rb) {
    // Bullet sleeps a body whose speeds stay under its thresholds; they are chosen so that either
    // motion alone carries the threshold's energy per kilogram: ½v² linearly, ½(I/m)w² about a mean axis.
    btRigidBody* b = rb.body_;
    // A threshold of 0.005 gives a linear speed of sqrt(0.01) = 0.1. With mass 1 and inertia 0.1
    // about each axis, the angular one is sqrt(0.01 / 0.1), about 0.32.
    const float e = std::max(rb.sleepThreshold, 0.0f);
    const btVector3 inv = b->getInvInertiaDiagLocal();
    float perMass = 0;
    int axes = 0;
    for (int i = 0; i < 3; ++i)
        if (inv[i] > 0) {
            perMass += 1 / inv[i];
            ++axes;
        }
    perMass = axes ? perMass / static_cast<float>(axes) * b->getInvMass() : 0;
    const float linear = std::sqrt(2 * e);
    b->setSleepingThresholds(linear, perMass > 0 ? std::sqrt(2 * e / perMass) : linear);
    rb.applied_.sleepThreshold = rb.sleepThreshold;
}

// ApplyMode runs first because it may reset the stored sleep threshold, which the comparison
// further down then picks up. A kinematic body returns early with its stored values untouched, so
// edits made meanwhile are found once it is dynamic.
void PhysicsInternal::ApplySettings(Rigidbody& rb, float dt) {
    btRigidBody* b = rb.body_;
    ApplyMode(rb);
    if (rb.isKinematic) return;
    // Only what changed since the last step goes to Bullet: most bodies change nothing.
    Rigidbody::Applied& a = rb.applied_;
    const Vector3 g = rb.useGravity ? Physics::gravity : Vector3::zero();
    if (a.useGravity != rb.useGravity || !(a.gravity == g)) {
        b->setGravity(ToBt(g));
        a.useGravity = rb.useGravity;
        a.gravity = g;
    }
    // The step is compared too, since the damping value depends on it.
    if (a.drag != rb.drag || a.angularDrag != rb.angularDrag || a.step != dt) {
        // Bullet damps by (1 - d)^dt; choose d so one step scales velocity by 1 - dt * drag.
        auto damping = [dt](float drag) {
            if (drag <= 0 || dt <= 0) return 0.0f;
            // Drag 2 at a step of 0.02 keeps 0.96, so d = 1 - 0.96^50, about 0.87. Once dt * drag
            // reaches 1, keep is 0 and the body stops in one step.
            const float keep = std::max(0.0f, 1.0f - dt * drag);
            return 1.0f - std::pow(keep, 1.0f / dt);
        };
        b->setDamping(damping(rb.drag), damping(rb.angularDrag));
        a.drag = rb.drag;
        a.angularDrag = rb.angularDrag;
        a.step = dt;
    }
    if (a.constraints != rb.constraints) {
        const int k = rb.constraints;
        b->setLinearFactor(btVector3(k & FreezePositionX ? 0 : 1, k & FreezePositionY ? 0 : 1, k & FreezePositionZ ? 0 : 1));
        b->setAngularFactor(btVector3(k & FreezeRotationX ? 0 : 1, k & FreezeRotationY ? 0 : 1, k & FreezeRotationZ ? 0 : 1));
        a.constraints = k;
    }
    if (a.sleepThreshold != rb.sleepThreshold) ApplySleepThreshold(rb);
    if (b->isActive()) ClampSpin(rb);
}

void PhysicsInternal::ClampSpin(Rigidbody& rb) {
    btRigidBody* b = rb.body_;
    const btVector3 w = b->getAngularVelocity();
    const float max = std::max(rb.maxAngularVelocity, 0.0f);
    // Scales the vector, so the axis stays the same: (0, 6, 8) with a limit of 7 becomes (0, 4.2,
    // 5.6). The length is above zero whenever this divides.
    if (w.length2() > max * max) b->setAngularVelocity(w * (max / w.length()));
}

// Copies poses to the Transforms in three passes: collect what moved, write parents before
// children, then record versions. Queued kinematic moves take effect here and are used up.
void PhysicsInternal::WriteBack() {
    State& s = S();
    // Kept between steps so a steady step allocates nothing.
    auto& moved = s.movedScratch;
    moved.clear();
    for (Rigidbody* rb : s.bodies) {
        if (!rb->body_) continue;
        const bool kinematicMove = rb->isKinematic && (rb->movePosition_ || rb->moveRotation_);
        // Sleeping dynamic bodies have not moved, so their Transforms are left alone.
        if (kinematicMove || (!rb->isKinematic && rb->body_->isActive()))
            moved.push_back({Depth(rb->gameObject()), static_cast<int>(moved.size()), rb});
        else {
            rb->movePosition_.reset();
            rb->moveRotation_.reset();
        }
    }
    // Parents first: a child's world pose is set after its parent has moved it.
    // Stable by depth without stable_sort's buffer: equal depths keep the body list's order.
    std::sort(moved.begin(), moved.end(), [](const MovedBody& a, const MovedBody& b) {
        return a.depth != b.depth ? a.depth < b.depth : a.order < b.order;
    });
    for (auto& [depth, order, rb] : moved) {
        Transform& t = rb->transform();
        if (rb->isKinematic) {
            // If only a position or only a rotation was queued, the other keeps its present value.
            t.SetPositionAndRotation(rb->movePosition_.value_or(t.position()), rb->moveRotation_.value_or(t.rotation()));
        } else {
            // The step itself can add spin, so the limit is applied again after it.
            ClampSpin(*rb);
            const btTransform& w = rb->body_->getWorldTransform();
            const Quaternion rot = FromBt(w.getRotation());
            // Goes from the centre of mass back to the object's origin: body origin (0, 5, 0) with
            // com_ (0, 1, 0) and no rotation gives (0, 4, 0).
            t.SetPositionAndRotation(FromBt(w.getOrigin()) - rot * rb->com_, rot);
        }
        rb->movePosition_.reset();
        rb->moveRotation_.reset();
    }
    // A separate pass, because versions and collider poses are final only after every body is
    // written. Recording them stops the next sync from taking this write for a move by the game.
    for (auto& [depth, order, rb] : moved) {
        rb->syncedVersion_ = rb->transform().version();
        for (Collider* c : rb->colliders_) {
            c->syncedVersion_ = c->transform().version();
            if (c->object_) c->object_->setWorldTransform(ShapeWorld(*c));
        }
    }
}

} // namespace engine
