#pragma once
// The physics world's own state and helpers, shared by the files that implement Physics:
// PhysicsWorld.cpp (registration, sync and the step), PhysicsBodies.cpp (the Bullet objects of
// colliders, bodies and joints), PhysicsTriggers.cpp (which pairs collide, trigger overlaps) and
// PhysicsCasts.cpp (rays, sweeps and overlap queries). Nothing else includes it.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/engine/Collider.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

namespace engine {

inline constexpr int kObjectCollider = 1;  // btCollisionObject user index: user pointer is a Collider
inline constexpr int kObjectBody = 2;      // user pointer is a Rigidbody

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

inline bool LayerIn(int layer, int mask) {
    return layer >= 0 && layer < 32 && ((static_cast<uint32_t>(mask) >> layer) & 1u);
}

/// A trigger and a collider it overlaps, ordered by creation so the step's events come out in one order.
struct TriggerPair {
    Collider* a;
    Collider* b;
    uint64_t sa, sb;
    bool operator<(const TriggerPair& o) const { return sa != o.sa ? sa < o.sa : sb < o.sb; }
    bool operator==(const TriggerPair& o) const { return sa == o.sa && sb == o.sb; }
};

struct PhysicsInternal {
    class Dispatcher : public btCollisionDispatcher {
    public:
        using btCollisionDispatcher::btCollisionDispatcher;
        bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
        // Set while our own pair tests run: algorithms ask needsCollision before making a manifold.
        bool querying = false;
    };

    struct MovedBody {
        int depth;
        int order;
        Rigidbody* rb;
    };

    struct State {
        btDefaultCollisionConfiguration config;
        Dispatcher dispatcher{&config};
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
        btGhostPairCallback ghostPairs;

        std::vector<Collider*> colliders;  // registered: active and enabled
        std::vector<Rigidbody*> bodies;
        std::vector<MovedBody> movedScratch;
        std::vector<Joint*> joints;
        std::vector<Collider*> triggers;   // colliders with a ghost object
        std::vector<Ref<Collider>> pendingColliders;
        std::vector<Ref<Rigidbody>> pendingBodies;
        bool dirty = false;

        std::vector<TriggerPair> overlaps;  // sorted
        std::vector<TriggerEvent> queuedExits;
        // Lists a step fills and empties, kept so that a step allocates nothing.
        std::vector<TriggerPair> overlapsNow;
        std::vector<Collider*> overlapFound;
        std::vector<TriggerEvent> stepEvents;
        std::vector<Ref<Collider>> flushingColliders;
        std::vector<Ref<Rigidbody>> flushingBodies;
        std::vector<std::pair<ObjectId, ObjectId>> ignored;
        uint32_t layerIgnore[32] = {};
        bool anyLayerIgnore = false;

        State() {
            // Room for a level's trigger overlaps, so the first ones in play allocate nothing.
            overlaps.reserve(64);
            overlapsNow.reserve(64);
            overlapFound.reserve(16);
            stepEvents.reserve(64);
            queuedExits.reserve(16);
            broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
            world.setForceUpdateAllAabbs(false);
            world.setGravity(ToBt(Physics::gravity));
        }
    };

    static inline State* state = nullptr;
    static State& S() {
        if (!state) state = new State();
        return *state;
    }

    /// Times the Bullet call in its scope into Physics::bulletSeconds, when benchmarks ask for it.
    struct InBullet {
        std::chrono::steady_clock::time_point start;
        InBullet() {
            if (Physics::measureBullet) start = std::chrono::steady_clock::now();
        }
        ~InBullet() {
            if (Physics::measureBullet)
                Physics::bulletSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    };

    /// Our own pair tests: the dispatcher lets every pair through while one runs.
    struct Querying {
        Dispatcher& d;
        explicit Querying(Dispatcher& dispatcher) : d(dispatcher) { d.querying = true; }
        ~Querying() { d.querying = false; }
    };

    // ---- lookups ----

    static Collider* AsCollider(const btCollisionObject* o) {
        return o->getUserIndex() == kObjectCollider ? static_cast<Collider*>(o->getUserPointer()) : nullptr;
    }
    static Rigidbody* AsBody(const btCollisionObject* o) {
        return o->getUserIndex() == kObjectBody ? static_cast<Rigidbody*>(o->getUserPointer()) : nullptr;
    }
    static Rigidbody* OwnerBody(const btCollisionObject* o) {
        if (Collider* c = AsCollider(o)) return c->body_;
        return AsBody(o);
    }
    static int ObjectLayer(const btCollisionObject* o) {
        if (Collider* c = AsCollider(o)) return c->gameObject().layer;
        if (Rigidbody* rb = AsBody(o)) return rb->gameObject().layer;
        return 0;
    }
    /// The collider of a contact's shape (a compound child's own, else the nearest parent's).
    static Collider* WrapperCollider(const btCollisionObjectWrapper* w) {
        for (; w; w = w->m_parent)
            if (void* p = w->getCollisionShape()->getUserPointer()) return static_cast<Collider*>(p);
        return nullptr;
    }

    // ---- world (PhysicsWorld.cpp) ----

    static void MarkDirty() { S().dirty = true; }
    /// Before a query: the world exists and holds what was added, changed or (if asked) moved.
    static void Prepare() {
        S();
        if (Physics::autoSyncTransforms) Physics::SyncTransforms();
        else Physics::Flush();
    }

    // ---- bodies (PhysicsBodies.cpp) ----

    static btTransform ShapeWorld(const Collider& c) {
        const Transform& t = c.transform();
        return btTransform(ToBt(t.rotation()), ToBt(t.TransformPoint(c.ShapeOffset())));
    }
    static btTransform BodyWorld(const Rigidbody& rb, Vector3 pos, Quaternion rot) {
        return btTransform(ToBt(rot), ToBt(pos + rot * rb.com_));
    }
    /// Child pose relative to the body's object (position in its rotated frame).
    static void RelativePose(const Rigidbody& rb, const Collider& c, Vector3& pos, Quaternion& rot) {
        const Transform& bt = rb.transform();
        const Quaternion inv = Quaternion::Inverse(bt.rotation());
        const Transform& ct = c.transform();
        pos = inv * (ct.TransformPoint(c.ShapeOffset()) - bt.position());
        rot = inv * ct.rotation();
    }
    /// Nearest registered body on the collider's object or an ancestor.
    static Rigidbody* FindBody(const Collider& c);
    static void DeleteObject(Collider& c);
    /// Takes the collider out of the Bullet world (it stays registered).
    static void Detach(Collider& c);
    /// (Re)builds the collider's shape if needed and puts it into the world.
    static void Attach(Collider& c);
    static void BuildBody(Rigidbody& rb);
    /// Rebuilds the compound (children relative to the centre of mass) and the mass properties.
    static void UpdateBody(Rigidbody& rb);
    static void RemoveBody(Rigidbody& rb);
    static void BuildJoint(Joint& j);
    static void ReleaseJoint(Joint& j);
    /// Mass, gravity, damping and freezing from the fields, before a step of dt.
    static void ApplySettings(Rigidbody& rb, float dt);
    /// After a step: moved bodies write their poses to their Transforms, parents first.
    static void WriteBack();

    // ---- triggers and contacts (PhysicsTriggers.cpp) ----

    static bool PairIgnored(const Collider& a, const Collider& b);
    static bool ObjectsIgnored(const btCollisionObject* a, const btCollisionObject* b);
    /// After a step: this step's enter, stay and exit events, appended to events.
    static void TriggerEvents(std::vector<TriggerEvent>& events);
    /// Ends the collider's overlaps: exits go out at the next dispatch.
    static void EndOverlaps(Collider& c);
    /// Forgets the collider's overlaps without events (it is being deleted).
    static void DropOverlaps(Collider& c);

private:
    // Helpers of one file each.
    static btVector3 Inertia(Rigidbody& rb);
    static void CreateObject(Collider& c);
    static void AddBody(Rigidbody& rb);
    static void ApplyMode(Rigidbody& rb);
    static void ClampSpin(Rigidbody& rb);
    static void SetMassProps(Rigidbody& rb);
    static void ApplySleepThreshold(Rigidbody& rb);
    static void CurrentOverlaps(std::vector<TriggerPair>& out);
    static void AddEvents(std::vector<TriggerEvent>& events, TriggerEvent::Kind kind, const TriggerPair& p);
};

} // namespace engine
