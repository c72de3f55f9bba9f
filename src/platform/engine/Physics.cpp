/*
 * Runs the engine's collider, rigidbody and joint components on a Bullet dynamics world and
 * answers ray, sphere and overlap queries against it. Components register through the Active
 * calls, which only queue work; Flush then builds bodies, colliders, compounds and joints in that
 * order. Simulate first pushes changed transforms into Bullet, steps once, writes the body poses
 * back and then compares trigger overlaps with the previous step to produce enter, stay and exit
 * events. One lazily created State holds the Bullet world and the component lists, and Reset
 * destroys it. Convex solid colliders become children of their body's compound shape, while static
 * colliders, triggers and concave meshes get a collision object of their own.
 */
#include "platform/engine/Physics.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/Collider.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Joints.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

namespace engine {

namespace {

// The index tells which type the untyped user pointer may be cast to, so both must be set together
// on each object made here.
constexpr int kObjectCollider = 1;  // btCollisionObject user index: user pointer is a Collider
constexpr int kObjectBody = 2;      // user pointer is a Rigidbody

// Collision groups: static geometry never pairs with static geometry or kinematic bodies, so a
// level of static colliders costs nothing per step.
enum : int {
    // Bullet pairs two objects only when each one's group bit is in the other's mask. A static
    // collider has mask 1 | 32 = 33 and a kinematic one has group 4; 33 & 4 is 0, so the two are
    // dropped in the broadphase.
    kGroupDynamic = 1,
    kGroupStatic = 2,
    kGroupKinematic = 4,
    kGroupStaticTrigger = 16,
    kGroupBodyTrigger = 32,
    kGroupAll = -1,
};

// Longest cast: "infinite" rays must stay finite for Bullet's fractions.
constexpr float kMaxCastDistance = 1.0e5f;

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
// Both quaternion types take x, y, z, w in that order, so no reordering happens here or on the way
// back.
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// The range test comes first because shifting by a negative count or by 32 and more is undefined.
// Layer 3 with mask 8 gives 8 >> 3 = 1, so it is in; layer 2 gives 2, whose low bit is 0, so it is
// out.
inline bool LayerIn(int layer, int mask) {
    return layer >= 0 && layer < 32 && ((static_cast<uint32_t>(mask) >> layer) & 1u);
}

// Counts ancestors, so a root object has depth 0 and its child 1. WriteBack sorts by this.
int Depth(const GameObject& g) {
    int d = 0;
    for (const GameObject* p = g.parent(); p; p = p->parent()) ++d;
    return d;
}

} // namespace

// One touching pair: a is the trigger that ran the test and b the collider it found. The creation
// sequences are copied in so that sorting and comparing follow a stable order and not pointer
// values; TriggerEvents depends on that order to match one step's pairs with the next.
struct TriggerPair {
    Collider* a;
    Collider* b;
    uint64_t sa, sb;
    bool operator<(const TriggerPair& o) const { return sa != o.sa ? sa < o.sa : sb < o.sb; }
    bool operator==(const TriggerPair& o) const { return sa == o.sa && sb == o.sb; }
};

// Static helpers that work on the private state of colliders, bodies and joints. The public
// Physics functions decide when something happens; these carry it out on the Bullet objects.
struct PhysicsInternal {
    class Dispatcher : public btCollisionDispatcher {
    public:
        using btCollisionDispatcher::btCollisionDispatcher;
        // Asked by Bullet before it makes or updates contacts for a broadphase pair.
        bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
        // Set while our own pair tests run: algorithms ask needsCollision before making a manifold.
        bool querying = false;
    };

    // Sort entry for WriteBack. The order field is the entry's position before sorting and breaks
    // ties between equal depths.
    struct MovedBody {
        int depth;
        int order;
        Rigidbody* rb;
    };

    // Member order matters: the dispatcher takes the config's address, and the world takes those
    // of the dispatcher, broadphase, solver and config. They are declared before the world, so
    // they are built first and destroyed after it.
    struct State {
        btDefaultCollisionConfiguration config;
        Dispatcher dispatcher{&config};
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
        btGhostPairCallback ghostPairs;

        // Removal swaps the last entry into the gap, so the order is not stable; each collider's
        // listIndex_ holds its place here and must follow the swap.
        std::vector<Collider*> colliders;  // registered: active and enabled
        // Kept in activation order, which also settles the order of equally deep bodies in
        // WriteBack.
        std::vector<Rigidbody*> bodies;
        std::vector<MovedBody> movedScratch;
        std::vector<Joint*> joints;
        std::vector<Collider*> triggers;   // colliders with a ghost object
        // Held as Ref because a collider may be destroyed between being queued and the next flush;
        // it then reads null and is skipped.
        std::vector<Ref<Collider>> pendingColliders;
        std::vector<Ref<Rigidbody>> pendingBodies;
        // Flush returns at once while this is false, so code that leaves work for it has to set
        // this as well.
        bool dirty = false;

        // The pairs found by the last step, without duplicates.
        std::vector<TriggerPair> overlaps;  // sorted
        // Exits of colliders that left the world between steps, kept until Simulate or
        // ColliderDestroying sends them.
        std::vector<TriggerEvent> queuedExits;
        // Pairs ignored through IgnoreCollision, stored in the order the caller gave them, so
        // lookups have to test both orders.
        std::vector<std::pair<ObjectId, ObjectId>> ignored;
        // One row per layer, in which bit b of row a means that a and b ignore each other.
        // IgnoreLayerCollision writes both rows, so a single lookup is enough.
        uint32_t layerIgnore[32] = {};
        // True while some row has a bit set; it spares the layer lookups when nothing is ignored.
        bool anyLayerIgnore = false;

        State() {
            // Without this callback Bullet does not fill a ghost object's overlap list, and
            // CurrentOverlaps would have no candidates to test.
            broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
            // Bullet then refreshes the bounds of active objects only. Sleeping and static ones
            // that are moved by hand need updateSingleAabb, which SyncTransforms and UpdateBody
            // call.
            world.setForceUpdateAllAabbs(false);
            world.setGravity(ToBt(Physics::gravity));
        }
    };

    // Null until first use and again after Reset. Teardown and read-only functions test it
    // directly so that they do not create a world just to find it empty.
    static inline State* state = nullptr;
    static State& S() {
        if (!state) state = new State();
        return *state;
    }

    // ---- lookups ----

    static Collider* AsCollider(const btCollisionObject* o) {
        // The tag is checked before the cast; an object without it, such as the temporary query
        // object in Overlap, gives null.
        return o->getUserIndex() == kObjectCollider ? static_cast<Collider*>(o->getUserPointer()) : nullptr;
    }
    static Rigidbody* AsBody(const btCollisionObject* o) {
        return o->getUserIndex() == kObjectBody ? static_cast<Rigidbody*>(o->getUserPointer()) : nullptr;
    }
    // The body an object moves with: a collider's own object names the body it follows, or null
    // when it is static.
    static Rigidbody* OwnerBody(const btCollisionObject* o) {
        if (Collider* c = AsCollider(o)) return c->body_;
        return AsBody(o);
    }
    // A compound body answers with the layer of the body's own game object, not with those of its
    // child colliders.
    static int ObjectLayer(const btCollisionObject* o) {
        if (Collider* c = AsCollider(o)) return c->gameObject().layer;
        if (Rigidbody* rb = AsBody(o)) return rb->gameObject().layer;
        return 0;
    }

    /// The collider a cast result names, with its shape and world pose.
    static Collider* HitCollider(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info,
                                 const btCollisionShape*& shape, btTransform& world) {
        // A collider with its own object: shape and pose come straight from that object.
        if (o->getUserIndex() == kObjectCollider) {
            shape = o->getCollisionShape();
            world = o->getWorldTransform();
            return static_cast<Collider*>(o->getUserPointer());
        }
        if (o->getUserIndex() != kObjectBody) return nullptr;
        // Bullet reports the compound child's index in m_triangleIndex (children are convex only).
        auto* compound = static_cast<const btCompoundShape*>(o->getCollisionShape());
        // Without shape info there is no child to name, so -1 fails the range test below and the
        // hit is dropped.
        const int i = info ? info->m_triangleIndex : -1;
        if (i < 0 || i >= compound->getNumChildShapes()) return nullptr;
        shape = compound->getChildShape(i);
        // Child poses are stored relative to the body's centre of mass, which is the origin of the
        // body's world transform, so the product is the child's world pose.
        world = o->getWorldTransform() * compound->getChildTransform(i);
        return static_cast<Collider*>(shape->getUserPointer());
    }

    static Collider* WrapperCollider(const btCollisionObjectWrapper* w) {
        // The innermost shape may carry no user pointer, as with a single triangle of a mesh, so
        // the walk goes outward until it reaches the shape that Attach tagged.
        for (; w; w = w->m_parent)
            if (void* p = w->getCollisionShape()->getUserPointer()) return static_cast<Collider*>(p);
        return nullptr;
    }

    /// Signed distance from p to a convex shape's surface (negative inside).
    static btScalar ConvexDistance(const btCollisionShape* shape, const btTransform& world, const btVector3& p) {
        // Box, sphere and capsule are centred on their local origin, so in local space the
        // distance is a short formula.
        const btVector3 l = world.invXform(p);
        switch (shape->getShapeType()) {
        // Per axis, d is how far the point lies beyond the face. With half extents of 1, the point
        // (3, 0, 0) gives d = (2, -1, -1) and a distance of 2. The point (0.5, 0, 0) gives (-0.5,
        // -1, -1), where out is zero and the largest component, -0.5, is the depth to the nearest
        // face.
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            const btVector3 d(std::fabs(l.x()) - h.x(), std::fabs(l.y()) - h.y(), std::fabs(l.z()) - h.z());
            const btScalar inside = std::min(std::max(d.x(), std::max(d.y(), d.z())), btScalar(0));
            const btVector3 out(std::max(d.x(), btScalar(0)), std::max(d.y(), btScalar(0)), std::max(d.z(), btScalar(0)));
            return out.length() + inside;
        }
        case SPHERE_SHAPE_PROXYTYPE:
            return l.length() - static_cast<const btSphereShape*>(shape)->getRadius();
        // Subtracting the clamped part along the axis leaves the vector from the nearest point of
        // the inner segment. With half height 1, radius 0.5 and y up, the point (0, 2, 0) leaves
        // (0, 1, 0), so the distance is 1 - 0.5 = 0.5.
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* c = static_cast<const btCapsuleShape*>(shape);
            btVector3 d = l;
            const int up = c->getUpAxis();
            d[up] -= btClamped(l[up], -c->getHalfHeight(), c->getHalfHeight());
            return d.length() - c->getRadius();
        }
        default:
            // A concave mesh has no inside here; the positive value makes it count as not
            // containing the point.
            if (!shape->isConvex()) return 1;
            btGjkEpaSolver2::sResults r;
            // Takes the world-space point and the shape's world pose, not l; a margin of 0 makes
            // the probe a bare point.
            return btGjkEpaSolver2::SignedDistance(p, 0, static_cast<const btConvexShape*>(shape), world, r);
        }
    }

    // ---- building ----

    static btTransform ShapeWorld(const Collider& c) {
        const Transform& t = c.transform();
        // The offset goes through the full transform, so scale moves it, but the result holds no
        // scale: Attach builds that into the shape itself.
        return btTransform(ToBt(t.rotation()), ToBt(t.TransformPoint(c.ShapeOffset())));
    }

    // Bullet puts a body's origin at its centre of mass, the engine at the object's pivot. With
    // pos (5, 0, 0), no rotation and com_ (0, 1, 0) the Bullet origin is (5, 1, 0); WriteBack does
    // the reverse.
    static btTransform BodyWorld(const Rigidbody& rb, Vector3 pos, Quaternion rot) {
        return btTransform(ToBt(rot), ToBt(pos + rot * rb.com_));
    }

    /// Nearest registered body on the collider's object or an ancestor.
    static Rigidbody* FindBody(const Collider& c) {
        // The search starts on the collider's own object. A body that is not registered is passed
        // over, so its colliders go to the next registered body above it.
        for (const GameObject* g = &c.gameObject(); g; g = g->parent())
            for (auto& comp : g->components())
                if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->registered_) return rb;
        return nullptr;
    }

    static void MarkDirty() { S().dirty = true; }

    // Called before a query. Queued components are put into the world in either mode, but moved
    // transforms are picked up only with autoSyncTransforms. Creating the state first lets the
    // query functions use the state pointer without a test.
    static void Prepare() {
        S();
        if (Physics::autoSyncTransforms) Physics::SyncTransforms();
        else Physics::Flush();
    }

    // Removes only an object the collider owns; a compound child has none and returns early. The
    // ghost test must come before the delete because it reads the object.
    static void DeleteObject(Collider& c) {
        State& s = S();
        if (!c.object_) return;
        s.world.removeCollisionObject(c.object_);
        if (c.object_->getInternalType() == btCollisionObject::CO_GHOST_OBJECT)
            std::erase(s.triggers, &c);
        delete c.object_;
        c.object_ = nullptr;
    }

    /// Takes the collider out of the Bullet world (it stays registered).
    static void Detach(Collider& c) {
        // Worked out before DeleteObject, which clears object_; afterwards a trigger or mesh on a
        // body would look like a compound child too.
        const bool child = !c.object_ && c.body_;
        DeleteObject(c);
        if (Rigidbody* rb = c.body_) {
            std::erase(rb->colliders_, &c);
            if (child && rb->compound_) {
                rb->compound_->removeChildShape(c.shape_);
                // The centre of mass and inertia depend on the set of children, so the body is
                // rebuilt at the next flush.
                rb->structureDirty_ = true;
                MarkDirty();
            }
            c.body_ = nullptr;
        }
    }

    // Makes a separate collision object for colliders that do not go into a compound: static ones,
    // triggers and concave meshes. Needs shape_ and body_ to be set already, since Attach decides
    // both.
    static void CreateObject(Collider& c) {
        State& s = S();
        const bool trigger = c.isTrigger;
        Rigidbody* rb = c.body_;
        // A ghost object keeps a list of the objects whose bounds overlap its own, which
        // CurrentOverlaps reads.
        btCollisionObject* o = trigger ? new btGhostObject() : new btCollisionObject();
        o->setCollisionShape(c.shape_);
        o->setUserPointer(&c);
        o->setUserIndex(kObjectCollider);
        o->setFriction(0.6f);
        // Both movement flags are cleared first so that exactly one of them is set below.
        int flags = o->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
        if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        int group, mask;
        if (rb) {
            // Follows its body (triggers and triangle meshes cannot join the compound).
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            // Keeps the object active, so Bullet goes on refreshing its bounds while it follows
            // the body.
            o->setActivationState(DISABLE_DEACTIVATION);
            group = trigger ? kGroupBodyTrigger : kGroupKinematic;
            // A solid follower meets dynamic bodies and triggers; leaving out static and kinematic
            // groups avoids pairs that could produce no response.
            mask = trigger ? kGroupAll : (kGroupDynamic | kGroupStaticTrigger | kGroupBodyTrigger);
        } else {
            flags |= btCollisionObject::CF_STATIC_OBJECT;
            // Marked as asleep so that the per-step bounds update passes over it; SyncTransforms
            // updates the bounds when it does move.
            o->setActivationState(ISLAND_SLEEPING);
            group = trigger ? kGroupStaticTrigger : kGroupStatic;
            // A static trigger leaves out static colliders and other static triggers, a case
            // CurrentOverlaps would skip anyway.
            mask = trigger ? (kGroupDynamic | kGroupKinematic | kGroupBodyTrigger) : (kGroupDynamic | kGroupBodyTrigger);
        }
        o->setCollisionFlags(flags);
        // Must precede addCollisionObject, which computes the first bounds from this pose.
        o->setWorldTransform(ShapeWorld(c));
        s.world.addCollisionObject(o, group, mask);
        if (trigger) s.triggers.push_back(&c);
        c.object_ = o;
    }

    /// (Re)builds the collider's shape if needed and puts it into the world.
    static void Attach(Collider& c) {
        c.pending_ = false;
        // Takes the collider out first, so that neither the world nor a compound still uses the
        // shape when it is released below.
        Detach(c);
        const Transform& t = c.transform();
        const Vector3 scale = t.lossyScale();
        // The shape is kept when neither its fields nor the scale changed, for example when the
        // collider only moves to another body.
        if (!c.shape_ || c.ShapeChanged() || !(scale == c.builtScale_)) {
            c.ReleaseShape();
            c.builtScale_ = scale;
            c.shapeFailed_ = !c.BuildShape(scale);
            if (c.shapeFailed_) c.ReleaseShape();
        }
        // Recorded even when the shape failed, so that SyncTransforms compares later changes with
        // this attempt.
        c.builtTrigger_ = c.isTrigger;
        c.syncedVersion_ = t.version();
        if (!c.shape_) return;  // bad data, reported by BuildShape
        // HitCollider and WrapperCollider get from a shape back to its collider through this
        // pointer.
        c.shape_->setUserPointer(&c);
        Rigidbody* rb = FindBody(c);
        c.body_ = rb;
        if (rb) rb->colliders_.push_back(&c);
        // A solid convex collider only joins the body's list here; UpdateBody adds it to the
        // compound once the whole set is known. The others get their own object at once.
        if (rb && !c.isTrigger && !c.IsConcave()) {
            rb->structureDirty_ = true;
            MarkDirty();
        } else {
            CreateObject(c);
        }
    }

    static btVector3 Inertia(Rigidbody& rb) {
        // The floor keeps a zero or negative mass from reaching Bullet, where mass 0 means an
        // immovable body.
        const float m = std::max(rb.mass, 1e-7f);
        btVector3 inertia(0, 0, 0);
        if (rb.compound_->getNumChildShapes() > 0) rb.compound_->calculateLocalInertia(m, inertia);
        else inertia.setValue(m * 0.1f, m * 0.1f, m * 0.1f);
        return inertia;
    }

    // Puts the body into the world as kinematic or dynamic. Bullet fixes group and mask when a
    // body is added, so a change of mode means removing and adding it again.
    static void AddBody(Rigidbody& rb) {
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
            b->forceActivationState(DISABLE_DEACTIVATION);
        } else {
            // Only on the change from kinematic to dynamic; a body that was dynamic already keeps
            // its speed through a rebuild.
            if (rb.builtKinematic_) {
                // Leaves kinematic control at rest, not with the speed of its last move.
                b->setLinearVelocity(btVector3(0, 0, 0));
                b->setAngularVelocity(btVector3(0, 0, 0));
                b->setInterpolationWorldTransform(b->getWorldTransform());
            }
            b->setMassProps(std::max(rb.mass, 1e-7f), Inertia(rb));
            b->forceActivationState(ACTIVE_TAG);
            // Restarts the sleep timer, so the body does not go back to sleep at once because of
            // earlier rest.
            b->setDeactivationTime(0);
        }
        // Written after setMassProps, which itself turns the static flag on for mass 0; a
        // kinematic body must not carry it.
        b->setCollisionFlags(flags);
        b->updateInertiaTensor();
        // Records what Bullet now holds, so that ApplyMode and UpdateBody notice when the
        // component's fields differ from it.
        rb.builtKinematic_ = kinematic;
        rb.builtMass_ = rb.mass;
        s.world.addRigidBody(b, kinematic ? kGroupKinematic : kGroupDynamic,
                             kinematic ? (kGroupDynamic | kGroupStaticTrigger | kGroupBodyTrigger) : kGroupAll);
    }

    static void BuildBody(Rigidbody& rb) {
        rb.pending_ = false;
        if (rb.body_) return;
        // Starts empty. Colliders are attached after the bodies in Flush, and UpdateBody fills the
        // compound.
        rb.compound_ = new btCompoundShape(true, 0);
        // No motion state is given, so the poses are read directly from the body in WriteBack.
        btRigidBody::btRigidBodyConstructionInfo info(std::max(rb.mass, 1e-7f), nullptr, rb.compound_);
        info.m_friction = 0.6f;
        info.m_linearSleepingThreshold = 0.1f;
        info.m_angularSleepingThreshold = 0.1f;
        rb.body_ = new btRigidBody(info);
        rb.body_->setUserPointer(&rb);
        rb.body_->setUserIndex(kObjectBody);
        // Keeps Bullet from overwriting the body's gravity with the world's; ApplySettings sets it
        // per body to honour useGravity.
        rb.body_->setFlags(rb.body_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        const Transform& t = rb.transform();
        const btTransform pose = BodyWorld(rb, t.position(), t.rotation());
        rb.body_->setWorldTransform(pose);
        // Both transforms start equal, so the body has no apparent movement in its first step.
        rb.body_->setInterpolationWorldTransform(pose);
        rb.syncedVersion_ = t.version();
        AddBody(rb);
        rb.structureDirty_ = true;
    }

    /// Child pose relative to the body's object (position in its rotated frame).
    static void RelativePose(const Rigidbody& rb, const Collider& c, Vector3& pos, Quaternion& rot) {
        // With the body at (10, 0, 0), unrotated, and the shape centre at (12, 0, 0), pos is (2,
        // 0, 0). Lengths stay in world units, since only the rotation is undone. UpdateBody builds
        // from this and SyncTransforms checks against it.
        const Transform& bt = rb.transform();
        const Quaternion inv = Quaternion::Inverse(bt.rotation());
        const Transform& ct = c.transform();
        pos = inv * (ct.TransformPoint(c.ShapeOffset()) - bt.position());
        rot = inv * ct.rotation();
    }

    /// Rebuilds the compound (children relative to the centre of mass) and the mass properties.
    static void UpdateBody(Rigidbody& rb) {
        State& s = S();
        btCompoundShape& compound = *rb.compound_;
        while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
        // Poses are collected first because the children are placed relative to the centre of
        // mass, which is known only after the loop.
        struct Child {
            Collider* c;
            Vector3 pos;
            Quaternion rot;
        };
        std::vector<Child> children;
        Vector3 weighted{};
        float total = 0;
        for (Collider* c : rb.colliders_) {
            // Triggers and concave meshes follow the body with their own object and add nothing to
            // its mass.
            if (c->object_) continue;
            Child ch{c, {}, {}};
            RelativePose(rb, *c, ch.pos, ch.rot);
            btVector3 lo, hi;
            c->shape_->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 e = hi - lo;
            // Each child weighs as much as the volume of its bounding box; the floor keeps a flat
            // shape from weighing nothing. Volumes 1 at x = 0 and 3 at x = 4 put the centre of
            // mass at 12 / 4 = 3.
            const float w = std::max(e.x() * e.y() * e.z(), 1e-9f);
            weighted += ch.pos * w;
            total += w;
            children.push_back(ch);
        }
        // With no solid children the centre of mass is the object's pivot.
        rb.com_ = total > 0 ? weighted / total : Vector3::zero();
        for (const Child& ch : children) compound.addChildShape(btTransform(ToBt(ch.rot), ToBt(ch.pos - rb.com_)), ch.c->shape_);

        btRigidBody* b = rb.body_;
        // A change of children or mode re-adds the body; if only child poses changed, new mass
        // properties are enough and the body stays in the world.
        if (rb.isKinematic != rb.builtKinematic_ || rb.structureDirty_) {
            AddBody(rb);
        } else if (!rb.isKinematic) {
            b->setMassProps(std::max(rb.mass, 1e-7f), Inertia(rb));
            b->updateInertiaTensor();
            rb.builtMass_ = rb.mass;
        }
        const Transform& t = rb.transform();
        // Computed again because com_ may have moved: the object stays where it is while the
        // body's origin shifts.
        const btTransform pose = BodyWorld(rb, t.position(), t.rotation());
        b->setWorldTransform(pose);
        if (rb.structureDirty_) b->setInterpolationWorldTransform(pose);
        s.world.updateSingleAabb(b);
        // Drops the collision algorithms cached for the body's pairs, so none made for the old set
        // of children is used again.
        if (rb.structureDirty_ && b->getBroadphaseHandle())
            s.world.getPairCache()->cleanProxyFromPairs(b->getBroadphaseHandle(), &s.dispatcher);
        rb.structureDirty_ = rb.posesDirty_ = false;
        rb.syncedVersion_ = t.version();
        // The compound now matches these transforms, so SyncTransforms has nothing to do for them.
        for (Collider* c : rb.colliders_) c->syncedVersion_ = c->transform().version();
    }

    static void ReleaseJoint(Joint& j) {
        if (!j.constraint_) return;
        // The constraint leaves the world before it is deleted, since the world holds a pointer to
        // it.
        if (state) state->world.removeConstraint(j.constraint_);
        delete j.constraint_;
        j.constraint_ = nullptr;
        j.builtConnected_ = nullptr;
    }

    static void BuildJoint(Joint& j) {
        btTypedConstraint* c = j.CreateConstraint();
        // pending_ stays true when no constraint could be made, so a later flush tries again.
        if (!c) return;
        j.pending_ = false;
        j.constraint_ = c;
        // Bullet's second argument disables collisions between the linked bodies, hence the
        // negation.
        S().world.addConstraint(c, !j.enableCollision);
    }

    static void RemoveBody(Rigidbody& rb) {
        State& s = S();
        for (Joint* j : s.joints) {
            // A constraint refers to both of its bodies, so it has to go before either is deleted.
            // The joint stays registered and pending.
            if (!j->constraint_) continue;
            if (&j->constraint_->getRigidBodyA() == rb.body_ || &j->constraint_->getRigidBodyB() == rb.body_) {
                ReleaseJoint(*j);
                j->pending_ = true;
            }
        }
        // Its colliders find their new owner (an ancestor's body, or none) at the next flush.
        auto colliders = std::exchange(rb.colliders_, {});
        for (Collider* c : colliders) {
            DeleteObject(*c);
            c->body_ = nullptr;
            // The caller has already cleared the body's registered_ flag, so FindBody no longer
            // returns this body when the collider is attached again.
            if (c->registered_) Physics::MarkPending(*c);
        }
        if (rb.body_) {
            // The body goes before the compound because it points to it as its shape.
            s.world.removeRigidBody(rb.body_);
            delete rb.body_;
            rb.body_ = nullptr;
        }
        delete rb.compound_;
        rb.compound_ = nullptr;
        // An unfinished move request must not carry over to the next time the body is activated.
        rb.movePosition_.reset();
        rb.moveRotation_.reset();
    }

    // ---- ignoring ----

    static bool PairIgnored(const Collider& a, const Collider& b) {
        // Judges two single colliders, by layer and by explicit pair. It reads state directly and
        // so needs an existing world. The & 31 keeps the row index and the shift within 0 to 31.
        const State& s = *state;
        if (s.anyLayerIgnore && (s.layerIgnore[a.gameObject().layer & 31] >> (b.gameObject().layer & 31) & 1u)) return true;
        for (auto& [x, y] : s.ignored)
            if ((x == a.objectId() && y == b.objectId()) || (x == b.objectId() && y == a.objectId())) return true;
        return false;
    }

    // Judges whole Bullet objects, as the dispatcher sees them. One ignored pair of colliders is
    // enough for the two objects to be ignored, because Bullet pairs bodies and not compound
    // children.
    static bool ObjectsIgnored(const btCollisionObject* a, const btCollisionObject* b) {
        const State& s = *state;
        if (s.anyLayerIgnore) {
            const int la = ObjectLayer(a) & 31, lb = ObjectLayer(b) & 31;
            if (s.layerIgnore[la] >> lb & 1u) return true;
        }
        if (s.ignored.empty()) return false;
        // Runs fn on the collider behind an object, or on each compound child of a body until one
        // returns true; children with their own object are left out because Bullet sees them
        // separately.
        auto each = [](const btCollisionObject* o, auto&& fn) {
            if (Collider* c = AsCollider(o)) return fn(*c);
            if (Rigidbody* rb = AsBody(o))
                for (Collider* c : rb->colliders_)
                    if (!c->object_ && fn(*c)) return true;
            return false;
        };
        return each(a, [&](Collider& ca) { return each(b, [&](Collider& cb) { return PairIgnored(ca, cb); }); });
    }

    // ---- triggers ----

    struct OverlapCollector : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* other = nullptr;
        std::vector<Collider*> found;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper* w1, int, int) override {
            // Bullet also reports points that are close but still apart; only touching or
            // penetrating ones count as an overlap.
            if (cp.getDistance() > 0) return 0;
            // The pair may come in either order, so the side belonging to the tested object is
            // picked by comparison.
            const btCollisionObjectWrapper* w = w0->getCollisionObject() == other ? w0 : w1;
            if (Collider* c = WrapperCollider(w); c && std::find(found.begin(), found.end(), c) == found.end())
                found.push_back(c);
            return 0;
        }
    };

    // Sets the dispatcher's flag for one scope, also when it is left early. The flag is not
    // counted, so an inner guard would end the outer one's effect.
    struct Querying {
        Dispatcher& d;
        explicit Querying(Dispatcher& dispatcher) : d(dispatcher) { d.querying = true; }
        ~Querying() { d.querying = false; }
    };

    // Takes the broadphase candidates of each trigger, tests them exactly and returns the touching
    // pairs sorted and without duplicates. The ghost lists must be up to date, so Simulate
    // recomputes the broadphase pairs first.
    static void CurrentOverlaps(std::vector<TriggerPair>& out) {
        State& s = S();
        Querying querying(s.dispatcher);
        OverlapCollector cb;
        for (Collider* t : s.triggers) {
            auto* ghost = static_cast<btGhostObject*>(t->object_);
            Rigidbody* trb = t->body_;
            for (int i = 0; i < ghost->getNumOverlappingObjects(); ++i) {
                btCollisionObject* o = ghost->getOverlappingObject(i);
                Collider* oc = AsCollider(o);
                // Two triggers see each other; the one created first tests the pair.
                if (oc && oc->object_ && oc->object_->getInternalType() == btCollisionObject::CO_GHOST_OBJECT &&
                    oc->sequence() < t->sequence())
                    continue;
                Rigidbody* orb = OwnerBody(o);
                if (!trb && !orb) continue;  // static against static
                if (trb && trb == orb) continue;  // a body's own trigger
                cb.other = o;
                // The collector is shared by the tests, so finds from the previous candidate have
                // to be cleared.
                cb.found.clear();
                s.world.contactPairTest(ghost, o, cb);
                for (Collider* c : cb.found) {
                    // Ignored pairs are filtered here because needsCollision lets everything
                    // through while querying is set.
                    if (c == t || PairIgnored(*t, *c)) continue;
                    out.push_back({t, c, t->sequence(), c->sequence()});
                }
            }
        }
        // std::unique removes neighbouring duplicates only, and the merge in TriggerEvents needs
        // sorted input as well.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

    // Each pair gives two mirrored events, one with each collider in the trigger's place, so both
    // sides are told.
    static void AddEvents(std::vector<TriggerEvent>& events, TriggerEvent::Kind kind, const TriggerPair& p) {
        events.push_back({kind, Ref<Collider>(p.a), Ref<Collider>(p.b)});
        events.push_back({kind, Ref<Collider>(p.b), Ref<Collider>(p.a)});
    }

    static void TriggerEvents(std::vector<TriggerEvent>& events) {
        State& s = S();
        std::vector<TriggerPair> now;
        CurrentOverlaps(now);
        size_t i = 0, j = 0;
        // Walks two sorted lists in step. With old pairs A, B and new pairs B, C, A exists only in
        // the old list and exits, B is in both and stays, and C is only in the new list and
        // enters.
        while (i < s.overlaps.size() || j < now.size()) {
            if (j == now.size() || (i < s.overlaps.size() && s.overlaps[i] < now[j])) {
                AddEvents(events, TriggerEvent::Exit, s.overlaps[i++]);
            } else if (i == s.overlaps.size() || now[j] < s.overlaps[i]) {
                AddEvents(events, TriggerEvent::Enter, now[j++]);
            } else {
                AddEvents(events, TriggerEvent::Stay, now[j]);
                ++i, ++j;
            }
        }
        // The new list becomes the baseline for the next step.
        s.overlaps = std::move(now);
    }

    /// Ends the collider's overlaps: exits go out at the next dispatch.
    static void EndOverlaps(Collider& c) {
        // Taking the pairs out of the list also keeps the next TriggerEvents from reporting the
        // same exit a second time.
        State& s = S();
        std::erase_if(s.overlaps, [&](const TriggerPair& p) {
            if (p.a != &c && p.b != &c) return false;
            AddEvents(s.queuedExits, TriggerEvent::Exit, p);
            return true;
        });
    }

    // ---- stepping ----

    static void ApplyMode(Rigidbody& rb) {
        // isKinematic and mass are plain fields, so changes are found by comparing them with what
        // was last built.
        btRigidBody* b = rb.body_;
        if (rb.isKinematic != rb.builtKinematic_) AddBody(rb);
        else if (!rb.isKinematic && rb.mass != rb.builtMass_) {
            b->setMassProps(std::max(rb.mass, 1e-7f), Inertia(rb));
            b->updateInertiaTensor();
            rb.builtMass_ = rb.mass;
        }
    }

    static void ApplySettings(Rigidbody& rb, float dt) {
        btRigidBody* b = rb.body_;
        // Comes first because setGravity turns the acceleration into a force using the body's
        // current mass.
        ApplyMode(rb);
        if (rb.isKinematic) return;
        b->setGravity(rb.useGravity ? ToBt(Physics::gravity) : btVector3(0, 0, 0));
        // Bullet damps by (1 - d)^dt; choose d so one step scales velocity by 1 - dt * drag.
        auto damping = [dt](float drag) {
            if (drag <= 0 || dt <= 0) return 0.0f;
            // With dt 0.02 and drag 5, keep is 0.9 and the result is 1 - 0.9^50, about 0.995;
            // Bullet's (1 - d)^0.02 then gives 0.9 again. A drag of 1 / dt or more makes keep 0
            // and stops the body within one step.
            const float keep = std::max(0.0f, 1.0f - dt * drag);
            return 1.0f - std::pow(keep, 1.0f / dt);
        };
        b->setDamping(damping(rb.drag), damping(rb.angularDrag));
        const int k = rb.constraints;
        // A factor of 0 removes movement along that world axis, 1 leaves it free.
        b->setLinearFactor(btVector3(k & FreezePositionX ? 0 : 1, k & FreezePositionY ? 0 : 1, k & FreezePositionZ ? 0 : 1));
        b->setAngularFactor(btVector3(k & FreezeRotationX ? 0 : 1, k & FreezeRotationY ? 0 : 1, k & FreezeRotationZ ? 0 : 1));
        ClampSpin(rb);
    }

    static void ClampSpin(Rigidbody& rb) {
        btRigidBody* b = rb.body_;
        const btVector3 w = b->getAngularVelocity();
        const float max = std::max(rb.maxAngularVelocity, 0.0f);
        // Comparing squares avoids a root in the usual case. A speed of 10 with a limit of 7 is
        // scaled by 0.7. The division is never by zero, since w is longer than max, which is at
        // least 0.
        if (w.length2() > max * max) b->setAngularVelocity(w * (max / w.length()));
    }

    // Copies the step's results into the engine's transforms and brings the separate collider
    // objects along. Only bodies that can have moved are handled: awake dynamic ones and kinematic
    // ones with a move request.
    static void WriteBack() {
        State& s = S();
        // Kept between steps so a steady step allocates nothing.
        auto& moved = s.movedScratch;
        moved.clear();
        for (Rigidbody* rb : s.bodies) {
            if (!rb->body_) continue;
            const bool kinematicMove = rb->isKinematic && (rb->movePosition_ || rb->moveRotation_);
            if (kinematicMove || (!rb->isKinematic && rb->body_->isActive()))
                moved.push_back({Depth(rb->gameObject()), static_cast<int>(moved.size()), rb});
            else {
                // A request that is not carried out this step is dropped and does not wait for a
                // later one.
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
                // A kinematic body lands exactly on its requested target; if only position or
                // rotation was requested, the other keeps its current value.
                t.SetPositionAndRotation(rb->movePosition_.value_or(t.position()), rb->moveRotation_.value_or(t.rotation()));
            } else {
                // The limit was applied before the step too, but contacts and torques in the step
                // may have raised the spin again.
                ClampSpin(*rb);
                const btTransform& w = rb->body_->getWorldTransform();
                const Quaternion rot = FromBt(w.getRotation());
                // Undoes BodyWorld: a Bullet origin of (5, 1, 0) with com_ (0, 1, 0) and no
                // rotation gives the pivot (5, 0, 0).
                t.SetPositionAndRotation(FromBt(w.getOrigin()) - rot * rb->com_, rot);
            }
            rb->movePosition_.reset();
            rb->moveRotation_.reset();
        }
        // A second pass, after the transforms are set, records their final versions; otherwise the
        // next SyncTransforms would take this write-back for a teleport.
        for (auto& [depth, order, rb] : moved) {
            rb->syncedVersion_ = rb->transform().version();
            for (Collider* c : rb->colliders_) {
                c->syncedVersion_ = c->transform().version();
                if (c->object_) c->object_->setWorldTransform(ShapeWorld(*c));
            }
        }
    }
};

namespace {
using PI = PhysicsInternal;
}

bool PhysicsInternal::Dispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    // Our own tests skip the filters below, including Bullet's refusal of two sleeping objects.
    // Callers filter the results by layer or PairIgnored instead.
    if (querying) return true;
    // Triggers are tested after the step (CurrentOverlaps), never inside it.
    if (a->getInternalType() == btCollisionObject::CO_GHOST_OBJECT || b->getInternalType() == btCollisionObject::CO_GHOST_OBJECT)
        return false;
    // Neither side can be pushed, so contacts between them would have no effect.
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
    if (ObjectsIgnored(a, b)) return false;
    return btCollisionDispatcher::needsCollision(a, b);
}

// ---- registration ----

void Physics::MarkPending(Collider& c) {
    // The flag keeps a collider from being queued twice, however many changes happen before the
    // flush.
    if (c.pending_) return;
    c.pending_ = true;
    auto& s = PI::S();
    s.pendingColliders.push_back(&c);
    s.dirty = true;
}

void Physics::ColliderActive(Collider& c, bool on) {
    // Switching off without a world must not create one, so this test comes before S().
    if (!on && (!c.registered_ || !PI::state)) return;
    auto& s = PI::S();
    if (on) {
        if (c.registered_) return;
        c.registered_ = true;
        c.listIndex_ = static_cast<int>(s.colliders.size());
        s.colliders.push_back(&c);
        MarkPending(c);
        return;
    }
    if (!c.registered_) return;
    // Leaves the world at once, while joining it waits for the flush.
    PI::Detach(c);
    PI::EndOverlaps(c);
    // Constant-time removal: in [a, b, c], removing a puts c in place 0 and gives it index 0. If
    // the collider is itself the last entry, it is assigned to itself, so its index may be cleared
    // only afterwards.
    Collider* last = s.colliders.back();
    s.colliders[c.listIndex_] = last;
    last->listIndex_ = c.listIndex_;
    s.colliders.pop_back();
    c.listIndex_ = -1;
    c.registered_ = false;
    // An entry still waiting in pendingColliders is then skipped by Flush.
    c.pending_ = false;
}

void Physics::ApplyBodyMode(Rigidbody& rb) {
    // Applies changed fields to a live body without waiting for the next step; damping is worked
    // out for the fixed step length. A body that is not built yet picks its fields up when it is.
    if (rb.body_) PI::ApplySettings(rb, Time::fixedDeltaTime);
}

void Physics::RebuildCollider(Collider& c) {
    if (!c.registered_) {
        c.ReleaseShape();  // not in the world; rebuilt when it comes back
        return;
    }
    // Detach must come before ReleaseShape, because the world or the compound still uses the old
    // shape.
    PI::Detach(c);
    c.ReleaseShape();
    PI::Attach(c);
    // Attach only lists a convex collider with its body; the flush puts it into the compound right
    // away.
    Flush();
}

void Physics::ColliderDestroying(Collider& c) {
    // Refs to a destroyed collider read null by the next dispatch, so its exits go out now,
    // while it still exists (this runs in the end-of-frame destroy pass, not in a Bullet callback).
    if (!PI::state) return;
    auto& q = PI::state->queuedExits;
    std::vector<TriggerEvent> now;
    // Matching events are moved out of the queue before they are dispatched, so Simulate does not
    // send them again.
    std::erase_if(q, [&](const TriggerEvent& e) {
        if (e.trigger.id() != c.objectId() && e.other.id() != c.objectId()) return false;
        now.push_back(e);
        return true;
    });
    if (!now.empty()) World::Get().DispatchTriggers(now);
}

void Physics::ColliderDeleted(Collider& c) {
    if (!PI::state) return;
    // Normally already unregistered by deactivation; this covers objects deleted without it.
    if (c.registered_) {
        // Clears the links by hand, since the world, the body's list and the compound would
        // otherwise keep pointers to a deleted collider or its shape.
        PI::DeleteObject(c);
        if (Rigidbody* rb = c.body_) {
            std::erase(rb->colliders_, &c);
            if (rb->compound_) rb->compound_->removeChildShape(c.shape_);
            rb->structureDirty_ = true;
            PI::MarkDirty();
        }
        c.body_ = nullptr;
        auto& s = *PI::state;
        // These pairs hold raw pointers, so they are dropped here without exit events.
        std::erase_if(s.overlaps, [&](const TriggerPair& p) { return p.a == &c || p.b == &c; });
        Collider* last = s.colliders.back();
        s.colliders[c.listIndex_] = last;
        last->listIndex_ = c.listIndex_;
        s.colliders.pop_back();
        c.registered_ = false;
    }
    // Runs for colliders that are not registered too, because IgnoreCollision accepts those as
    // well.
    std::erase_if(PI::state->ignored, [&](auto& p) { return p.first == c.objectId() || p.second == c.objectId(); });
}

void Physics::BodyActive(Rigidbody& rb, bool on) {
    if (!on && (!rb.registered_ || !PI::state)) return;
    auto& s = PI::S();
    if (on) {
        if (rb.registered_) return;
        rb.registered_ = true;
        s.bodies.push_back(&rb);
        // The Bullet body is made at the next flush, ahead of the colliders that will look for it.
        rb.pending_ = true;
        s.pendingBodies.push_back(&rb);
        s.dirty = true;
        // Colliders below that now belong to this body move into it at the next flush.
        for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>())
            if (c->registered_ && PI::FindBody(*c) == &rb) MarkPending(*c);
        return;
    }
    if (!rb.registered_) return;
    // Cleared before RemoveBody, so that the colliders it queues do not find this body again.
    rb.registered_ = false;
    rb.pending_ = false;
    std::erase(s.bodies, &rb);
    PI::RemoveBody(rb);
}

// Activation only queues the joint, since the bodies it links may not exist in Bullet yet.
void Physics::JointActive(Joint& j, bool on) {
    if (!on && (!j.registered_ || !PI::state)) return;
    auto& s = PI::S();
    if (on) {
        if (j.registered_) return;
        j.registered_ = true;
        j.pending_ = true;
        s.joints.push_back(&j);
        s.dirty = true;
        return;
    }
    if (!j.registered_) return;
    PI::ReleaseJoint(j);
    std::erase(s.joints, &j);
    j.registered_ = false;
    j.pending_ = false;
}

void Physics::Flush() {
    if (!PI::state || !PI::state->dirty) return;
    auto& s = *PI::state;
    // Cleared before the work, so that anything marked while it runs asks for another flush.
    s.dirty = false;
    // The list is moved out first, so entries queued during the loop go into a fresh list and
    // cannot disturb the iteration. Bodies come first because Attach links colliders to them.
    for (auto& r : std::exchange(s.pendingBodies, {}))
        if (Rigidbody* rb = r.get(); rb && rb->pending_) PI::BuildBody(*rb);
    for (auto& r : std::exchange(s.pendingColliders, {}))
        if (Collider* c = r.get(); c && c->pending_) PI::Attach(*c);
    // Runs once the colliders are attached, so a body that gained ten of them is rebuilt once and
    // not ten times.
    for (Rigidbody* rb : s.bodies)
        if (rb->body_ && (rb->structureDirty_ || rb->posesDirty_)) PI::UpdateBody(*rb);
    // Joints come last, when their bodies exist and have their final centre of mass.
    for (Joint* j : s.joints)
        if (j->pending_) PI::BuildJoint(*j);
}

// Brings hand-made changes into Bullet. Version numbers and the recorded built values tell what
// changed, so an untouched component costs only a comparison.
void Physics::SyncTransforms() {
    if (!PI::state) return;
    auto& s = *PI::state;
    // Builds queued components first, so that the comparisons below have something to compare
    // with.
    Flush();
    for (Collider* c : s.colliders) {
        if (c->pending_) continue;
        const Transform& t = c->transform();
        const uint32_t v = t.version();
        const bool fieldsChanged = c->isTrigger != c->builtTrigger_ || c->ShapeChanged();
        if (v == c->syncedVersion_ && !fieldsChanged) continue;
        c->syncedVersion_ = v;
        // Scale and shape fields are part of the built shape, so such a change needs a rebuild and
        // not just a new pose.
        if (fieldsChanged || !(t.lossyScale() == c->builtScale_)) {
            MarkPending(*c);
        } else if (c->object_) {
            c->object_->setWorldTransform(PI::ShapeWorld(*c));
            // Needed because Bullet's own update passes over sleeping objects, and static
            // colliders are marked as such.
            s.world.updateSingleAabb(c->object_);
        } else if (Rigidbody* rb = c->body_; rb && !rb->posesDirty_) {
            // Did the collider move within its body, or only with it?
            Vector3 pos;
            Quaternion rot;
            PI::RelativePose(*rb, *c, pos, rot);
            auto* compound = rb->compound_;
            for (int i = 0; i < compound->getNumChildShapes(); ++i) {
                if (compound->getChildShape(i) != c->shape_) continue;
                const btTransform& ct = compound->getChildTransform(i);
                // Children are stored relative to the centre of mass; adding com_ gives the
                // pivot-relative position that RelativePose returns.
                const Vector3 was = FromBt(ct.getOrigin()) + rb->com_;
                // A quaternion and its negative are the same rotation, so the sign of the dot
                // product is dropped.
                const float dot = std::fabs(Quaternion::Dot(FromBt(ct.getRotation()), rot));
                // The limits are 0.0001 units and about 0.16 degrees. They absorb rounding when
                // the collider merely moved with its body, which would otherwise rebuild the
                // compound on each movement.
                if ((was - pos).sqrMagnitude() > 1e-8f || dot < 1.0f - 1e-6f) {
                    rb->posesDirty_ = true;
                    s.dirty = true;
                }
            }
        }
    }
    // Also catches a connected body that was destroyed, because its Ref then reads null and
    // differs from the one built.
    for (Joint* j : s.joints)
        if (j->constraint_ && j->connectedBody.get() != j->builtConnected_) {
            PI::ReleaseJoint(*j);
            j->pending_ = true;
            s.dirty = true;
        }
    // Carries out what the loops above marked, before the body poses are set below.
    Flush();
    for (Rigidbody* rb : s.bodies) {
        if (!rb->body_) continue;
        const Transform& t = rb->transform();
        const uint32_t v = t.version();
        // A move request counts as a change even when the transform itself has not moved yet.
        if (v == rb->syncedVersion_ && !rb->movePosition_ && !rb->moveRotation_) continue;
        rb->syncedVersion_ = v;
        const btTransform pose = PI::BodyWorld(*rb, rb->movePosition_.value_or(t.position()),
                                               rb->moveRotation_.value_or(t.rotation()));
        rb->body_->setWorldTransform(pose);
        // A kinematic body skips this on purpose: Bullet gets its velocity from the difference
        // between the two transforms, and that velocity pushes what it touches.
        if (!rb->isKinematic) {
            // A teleport: no sweep from the old pose.
            rb->body_->setInterpolationWorldTransform(pose);
            rb->body_->activate(true);
        }
        s.world.updateSingleAabb(rb->body_);
    }
}

// ---- stepping ----

void Physics::Simulate(float step) {
    // Also valid with a step of 0: transforms are synced and queued exits go out, but nothing
    // moves.
    auto& s = PI::S();
    SyncTransforms();
    std::vector<TriggerEvent> events = std::exchange(s.queuedExits, {});
    if (step > 0) {
        s.world.setGravity(ToBt(gravity));
        // Runs before each step, so fields changed since the last one, such as drag, mass or
        // constraints, take effect now.
        for (Rigidbody* rb : s.bodies)
            if (rb->body_) PI::ApplySettings(*rb, step);
        // With 0 substeps Bullet advances once by exactly this step, with no splitting and no
        // interpolation.
        s.world.stepSimulation(step, 0);
        PI::WriteBack();
        // Casts and trigger tests after the step see the new poses.
        s.world.updateAabbs();
        // Refreshes the ghosts' overlap lists from the new bounds, which TriggerEvents reads next.
        s.world.computeOverlappingPairs();
        PI::TriggerEvents(events);
    }
    // Callbacks run last, outside the Bullet step and with the events in a local list, so they may
    // change colliders and bodies.
    if (!events.empty()) World::Get().DispatchTriggers(events);
}

void Physics::Reset() {
    gravity = Vector3{0.0f, -9.81f, 0.0f};
    autoSyncTransforms = false;
    if (!PI::state) return;
    auto& s = *PI::state;
    // Joints go first because their constraints refer to the bodies deleted below.
    for (Joint* j : s.joints) {
        PI::ReleaseJoint(*j);
        j->registered_ = j->pending_ = false;
    }
    for (Collider* c : s.colliders) {
        PI::DeleteObject(*c);
        c->body_ = nullptr;
        // The components themselves live on. With the flags cleared, a later deactivation does
        // nothing and a later activation registers them in a new world.
        c->registered_ = c->pending_ = false;
        c->listIndex_ = -1;
    }
    // Here the whole list goes, so the bodies are taken down directly; RemoveBody would queue
    // their colliders again.
    for (Rigidbody* rb : s.bodies) {
        rb->colliders_.clear();
        if (rb->body_) s.world.removeRigidBody(rb->body_);
        delete rb->body_;
        delete rb->compound_;
        rb->body_ = nullptr;
        rb->compound_ = nullptr;
        rb->registered_ = rb->pending_ = false;
    }
    // Deleted last, when the objects registered in its lists are gone from the world.
    delete PI::state;
    PI::state = nullptr;
}

btDiscreteDynamicsWorld& Physics::NativeWorldForBenchmarks() {
    auto& s = PI::S();
    // Queued components are built first, so the caller sees a complete world.
    Flush();
    return s.world;
}

// ---- ignoring ----

void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    auto& s = PI::S();
    // Any earlier entry goes first, in either order, so a pair is stored at most once; for ignore
    // = false this is the whole job.
    std::erase_if(s.ignored, [&](auto& p) {
        return (p.first == a.objectId() && p.second == b.objectId()) || (p.first == b.objectId() && p.second == a.objectId());
    });
    if (!ignore) return;
    s.ignored.push_back({a.objectId(), b.objectId()});
    // Drop any contacts the pair already has; needsCollision keeps them from coming back.
    Flush();
    // The Bullet object that stands for a collider: its own one, or its body when it is a compound
    // child.
    auto objectOf = [](Collider& c) -> btCollisionObject* {
        if (c.object_) return c.object_;
        return c.body_ ? c.body_->body_ : nullptr;
    };
    btCollisionObject* oa = objectOf(a);
    btCollisionObject* ob = objectOf(b);
    // An object has no broadphase handle while it is outside the world, and then there is no pair
    // to clean.
    if (oa && ob && oa->getBroadphaseHandle() && ob->getBroadphaseHandle())
        if (btBroadphasePair* p = s.world.getPairCache()->findPair(oa->getBroadphaseHandle(), ob->getBroadphaseHandle()))
            s.world.getPairCache()->cleanOverlappingPair(*p, &s.dispatcher);
}

bool Physics::GetIgnoreCollision(const Collider& a, const Collider& b) {
    if (!PI::state) return false;
    // Looks at explicitly ignored pairs only; layer rules are answered by GetIgnoreLayerCollision.
    for (auto& [x, y] : PI::state->ignored)
        if ((x == a.objectId() && y == b.objectId()) || (x == b.objectId() && y == a.objectId())) return true;
    return false;
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (layer1 < 0 || layer1 >= 32 || layer2 < 0 || layer2 >= 32) {
        Debug::LogError(Concat("Physics.IgnoreLayerCollision: layers must be 0..31, got ", layer1, " and ", layer2));
        return;
    }
    auto& s = PI::S();
    // b1 is layer2's bit for layer1's row and b2 the reverse. For layers 3 and 5, row 3 gets bit 5
    // (32) and row 5 gets bit 3 (8).
    const uint32_t b1 = 1u << layer2, b2 = 1u << layer1;
    s.layerIgnore[layer1] = ignore ? (s.layerIgnore[layer1] | b1) : (s.layerIgnore[layer1] & ~b1);
    s.layerIgnore[layer2] = ignore ? (s.layerIgnore[layer2] | b2) : (s.layerIgnore[layer2] & ~b2);
    // Computed from the whole table, because clearing one pair says nothing about the others.
    s.anyLayerIgnore = std::any_of(std::begin(s.layerIgnore), std::end(s.layerIgnore), [](uint32_t m) { return m != 0; });
    // Allowing collisions again needs no cleanup: needsCollision is asked again for each pair in
    // later steps.
    if (!ignore) return;
    struct Cleaner : btOverlapCallback {
        btDispatcher* dispatcher;
        btOverlappingPairCache* cache;
        bool processOverlap(btBroadphasePair& pair) override {
            auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
            auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
            if (PI::ObjectsIgnored(a, b)) cache->cleanOverlappingPair(pair, dispatcher);
            // False keeps the pair in the cache and only its contacts are dropped; true would
            // remove the pair itself.
            return false;
        }
    } cleaner;
    cleaner.dispatcher = &s.dispatcher;
    cleaner.cache = s.world.getPairCache();
    s.world.getPairCache()->processAllOverlappingPairs(&cleaner, &s.dispatcher);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    // An invalid layer reads as not ignored, without the error that the setter logs.
    if (!PI::state || layer1 < 0 || layer1 >= 32 || layer2 < 0 || layer2 >= 32) return false;
    return (PI::state->layerIgnore[layer1] >> layer2) & 1u;
}

// ---- casts ----

namespace {

// Replaces Bullet's group and mask test for queries, so only layers decide, and triggers can be
// hit just like solid colliders.
bool ObjectMayPass(const btBroadphaseProxy* proxy, int mask) {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // A body's children are checked one by one on a hit.
    if (Collider* c = PI::AsCollider(o)) return LayerIn(c->gameObject().layer, mask);
    return o->getUserIndex() == kObjectBody;
}

/// The collider a ray result stands for when the hit counts (its layer is in the mask and the ray
/// does not start inside it), with the hit normal in world space; null when it does not count.
Collider* AcceptedRayHit(const btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace, const btVector3& from,
                         int mask, btVector3& normal) {
    const btCollisionShape* shape;
    btTransform world;
    Collider* c = PI::HitCollider(r.m_collisionObject, r.m_localShapeInfo, shape, world);
    if (!c || !LayerIn(c->gameObject().layer, mask)) return nullptr;
    // Only convex shapes have an inside to start in; for meshes the back-face filter of the ray
    // callbacks plays that part.
    if (shape->isConvex() && PI::ConvexDistance(shape, world, from) < 0) return nullptr;
    // Some shapes report the normal in the object's own space; rotating it by the object's basis
    // is enough, since a direction has no position.
    normal = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return c;
}

/// Nearest acceptable hit: right layer, and not a collider the ray starts inside.
struct ClosestRay : btCollisionWorld::RayResultCallback {
    btVector3 from, to;
    int mask;
    Collider* collider = nullptr;
    btVector3 normal;

    ClosestRay(const btVector3& f, const btVector3& t, int m) : from(f), to(t), mask(m) {
        // Triangle meshes hit from behind are not hit: a ray leaving a closed mesh passes out.
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return ObjectMayPass(proxy, mask); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        btVector3 n;
        Collider* c = AcceptedRayHit(r, normalInWorldSpace, from, mask, n);
        // Returning the fraction unchanged leaves the ray at its length, so a rejected collider
        // does not hide those behind it.
        if (!c) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        collider = c;
        normal = n;
        // The smaller fraction shortens the ray, and Bullet then skips anything farther away.
        return r.m_hitFraction;
    }
};

/// Every acceptable hit, the nearest per collider.
struct AllRays : btCollisionWorld::RayResultCallback {
    btVector3 from, to;
    int mask;
    struct Hit {
        Collider* collider;
        btScalar fraction;
        btVector3 normal;
    };
    std::vector<Hit> hits;

    AllRays(const btVector3& f, const btVector3& t, int m) : from(f), to(t), mask(m) {
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return ObjectMayPass(proxy, mask); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        btVector3 n;
        Collider* c = AcceptedRayHit(r, normalInWorldSpace, from, mask, n);
        if (!c) return m_closestHitFraction;
        m_collisionObject = r.m_collisionObject;
        // One object can report several hits, as a mesh does with its triangles; only the nearest
        // is kept for each collider.
        auto it = std::find_if(hits.begin(), hits.end(), [c](const Hit& h) { return h.collider == c; });
        if (it == hits.end()) hits.push_back({c, r.m_hitFraction, n});
        else if (r.m_hitFraction < it->fraction) *it = {c, r.m_hitFraction, n};
        // Stays at its initial 1, so the ray is not shortened and farther colliders are still
        // reported.
        return m_closestHitFraction;
    }
};

// Nearest hit of a moving sphere. A convex collider counts as overlapped at the start when the
// sphere's centre is closer than the radius: 0.3 away with radius 0.5 is skipped. For a concave
// one a hit at fraction 0 is the sign.
struct ClosestSweep : btCollisionWorld::ConvexResultCallback {
    btVector3 from;
    btScalar radius;
    int mask;
    Collider* collider = nullptr;
    btVector3 normal, point;

    bool needsCollision(btBroadphaseProxy* proxy) const override { return ObjectMayPass(proxy, mask); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const btCollisionShape* shape;
        btTransform world;
        Collider* c = PI::HitCollider(r.m_hitCollisionObject, r.m_localShapeInfo, shape, world);
        if (!c || !LayerIn(c->gameObject().layer, mask)) return m_closestHitFraction;
        // Colliders the sphere overlaps where it starts are not hit.
        if (shape->isConvex() ? PI::ConvexDistance(shape, world, from) < radius : r.m_hitFraction <= 0)
            return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        collider = c;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Holds a world position in spite of its name, as Bullet's own closest-hit callback uses
        // it too.
        point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }
};

struct OverlapQuery : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* query;
    int mask;
    bool stopAtFirst = false;
    std::vector<Collider*> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // For a yes-or-no question the remaining objects are refused as soon as one collider is
        // found.
        return !(stopAtFirst && !found.empty()) && ObjectMayPass(proxy, mask);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() > 0) return 0;
        // Takes the side that is not the query sphere, since Bullet may pass the two in either
        // order.
        Collider* c = PI::WrapperCollider(w0->getCollisionObject() == query ? w1 : w0);
        if (c && LayerIn(c->gameObject().layer, mask) && std::find(found.begin(), found.end(), c) == found.end())
            found.push_back(c);
        return 0;
    }
};

float CastLength(float maxDistance) {
    // Infinity and NaN both become the longest cast. Negative lengths pass through unchanged and
    // are turned away by the callers' length test.
    return std::isfinite(maxDistance) ? std::min(maxDistance, kMaxCastDistance) : kMaxCastDistance;
}

void PrepareQuery() { PI::Prepare(); }

} // namespace

Transform* RaycastHit::transform() const {
    // The Ref is resolved on each call, so a stored hit gives null once its collider is destroyed.
    Collider* c = collider.get();
    return c ? &c->transform() : nullptr;
}

Rigidbody* RaycastHit::rigidbody() const {
    Collider* c = collider.get();
    return c ? c->attachedRigidbody() : nullptr;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask) {
    const Vector3 dir = direction.normalized();
    const float length = CastLength(maxDistance);
    // Written as a negation so that NaN fails too. On this and any other false return, hit is left
    // untouched.
    if (dir == Vector3::zero() || !(length > 0)) return false;
    PrepareQuery();
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    ClosestRay cb(from, to, layerMask);
    PI::state->world.rayTest(from, to, cb);
    if (!cb.collider) return false;
    // The fraction runs from 0 at the origin to 1 at the end of the ray: with length 200 and
    // fraction 0.25 the distance is 50.
    hit.point = FromBt(from.lerp(to, cb.m_closestHitFraction));
    hit.normal = FromBt(cb.normal.normalized());
    hit.distance = cb.m_closestHitFraction * length;
    hit.collider = cb.collider;
    return true;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask) {
    std::vector<RaycastHit> out;
    const Vector3 dir = direction.normalized();
    const float length = CastLength(maxDistance);
    if (dir == Vector3::zero() || !(length > 0)) return out;
    PrepareQuery();
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    AllRays cb(from, to, layerMask);
    PI::state->world.rayTest(from, to, cb);
    // Bullet reports hits in no useful order, so they are sorted from near to far.
    std::sort(cb.hits.begin(), cb.hits.end(), [](auto& a, auto& b) { return a.fraction < b.fraction; });
    for (auto& h : cb.hits) {
        RaycastHit r;
        r.point = FromBt(from.lerp(to, h.fraction));
        r.normal = FromBt(h.normal.normalized());
        r.distance = h.fraction * length;
        r.collider = h.collider;
        out.push_back(r);
    }
    return out;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask) {
    return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask);
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask) {
    // The direction is normalised so that length is in world units whatever vector the caller
    // passes.
    const Vector3 dir = direction.normalized();
    const float length = CastLength(maxDistance);
    if (dir == Vector3::zero() || !(length > 0) || !(radius > 0)) return false;
    PrepareQuery();
    btSphereShape sphere(radius);
    const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * length));
    ClosestSweep cb;
    cb.from = from.getOrigin();
    cb.radius = radius;
    cb.mask = layerMask;
    PI::state->world.convexSweepTest(&sphere, from, to, cb);
    if (!cb.collider) return false;
    btVector3 n = cb.normal.normalized();
    if (n.dot(ToBt(dir)) > 0) n = -n;  // toward the caster, whichever way Bullet's pair order put it
    hit.point = FromBt(cb.point);
    hit.normal = FromBt(n);
    // This is how far the sphere's centre travels, not the distance to the contact point: a sphere
    // of radius 1 moving straight at a wall 10 away reports 9.
    hit.distance = cb.m_closestHitFraction * length;
    hit.collider = cb.collider;
    return true;
}

bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, int layerMask) {
    return SphereCast(ray.origin, radius, ray.direction, hit, maxDistance, layerMask);
}

bool Physics::Linecast(Vector3 start, Vector3 end, RaycastHit& hit, int layerMask) {
    const Vector3 d = end - start;
    const float length = d.magnitude();
    // Equal end points give no direction, and the division below would be by zero.
    if (!(length > 0)) return false;
    return Raycast(start, d / length, hit, length, layerMask);
}

bool Physics::Linecast(Vector3 start, Vector3 end, int layerMask) {
    RaycastHit hit;
    return Linecast(start, end, hit, layerMask);
}

namespace {
std::vector<Collider*> Overlap(Vector3 center, float radius, int layerMask, bool stopAtFirst) {
    // Turns away negative and NaN radii. Zero is allowed and becomes a tiny sphere, so it works as
    // a point test.
    if (!(radius >= 0)) return {};
    PrepareQuery();
    btSphereShape sphere(std::max(radius, 1e-4f));
    // A temporary object that is not added to the world; contactTest compares it with the objects
    // that are.
    btCollisionObject query;
    query.setCollisionShape(&sphere);
    query.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapQuery cb;
    cb.query = &query;
    cb.mask = layerMask;
    cb.stopAtFirst = stopAtFirst;
    // Without the flag the dispatcher would refuse ghost objects, and triggers could be missed.
    PI::Querying querying(PI::state->dispatcher);
    PI::state->world.contactTest(&query, cb);
    // found is a member and not a local variable, so it would be copied without the explicit move.
    return std::move(cb.found);
}
} // namespace

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, int layerMask) {
    // The colliders come in the order Bullet reports them, each at most once, with no sorting by
    // distance.
    return Overlap(center, radius, layerMask, false);
}

bool Physics::CheckSphere(Vector3 center, float radius, int layerMask) {
    // Shares the code of OverlapSphere, so both apply the same layer and touching rules.
    return !Overlap(center, radius, layerMask, true).empty();
}

} // namespace engine
