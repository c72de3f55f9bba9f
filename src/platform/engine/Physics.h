#pragma once
// Collision queries and the rigid-body world (on Bullet, which no game code sees). The world is
// created on first use; the frame loop steps it with Simulate after each FixedUpdate pass.
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

class btDiscreteDynamicsWorld;

namespace engine {

class Collider;
class Rigidbody;
class Transform;
class Joint;

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;
    Ref<Collider> collider;

    Transform* transform() const;
    /// The body the hit collider belongs to, if any.
    Rigidbody* rigidbody() const;
};

class Physics {
public:
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr int AllLayers = ~0;

    static inline Vector3 gravity{0.0f, -9.81f, 0.0f};
    /// When set, every query first syncs colliders to Transforms moved since the last step.
    static inline bool autoSyncTransforms = false;

    // Casts take an optional `ignore`: the caster's own object, whose colliders (on it and below it)
    // the cast passes through without testing them, as a caster starting inside its own body needs.

    /// Nearest hit along the ray (triggers included); colliders the ray starts inside are skipped.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                        int layerMask = DefaultRaycastLayers, const Transform* ignore = nullptr);
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
                        int layerMask = DefaultRaycastLayers, const Transform* ignore = nullptr);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                        int layerMask = DefaultRaycastLayers, const Transform* ignore = nullptr);
    /// Every collider along the ray, nearest first, one hit per collider.
    static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
                                              int layerMask = DefaultRaycastLayers, const Transform* ignore = nullptr);
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Mathf::Infinity,
                                              int layerMask = DefaultRaycastLayers, const Transform* ignore = nullptr);
    /// A sphere swept along the ray; colliders it overlaps at the start are skipped.
    static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                           float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                           const Transform* ignore = nullptr);
    static bool SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                           int layerMask = DefaultRaycastLayers, const Transform* ignore = nullptr);
    /// Nearest hit on the segment from start to end.
    static bool Linecast(Vector3 start, Vector3 end, RaycastHit& hit, int layerMask = DefaultRaycastLayers,
                         const Transform* ignore = nullptr);
    static bool Linecast(Vector3 start, Vector3 end, int layerMask = DefaultRaycastLayers, const Transform* ignore = nullptr);
    /// Colliders touching or inside the sphere (triggers included), in no set order.
    static std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask = AllLayers);
    static bool CheckSphere(Vector3 center, float radius, int layerMask = DefaultRaycastLayers);

    /// Stops (or restarts) collisions and trigger events between two colliders. Colliders of one
    /// body share its Bullet object, so ignoring one pair ignores those two bodies.
    static void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    static bool GetIgnoreCollision(const Collider& a, const Collider& b);
    /// Stops collisions and trigger events between objects of two layers (casts are unaffected).
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);

    /// One fixed step: sync moved Transforms, step Bullet once, write dynamic bodies back, then
    /// dispatch the step's trigger callbacks through World::DispatchTriggers.
    static void Simulate(float step);
    /// Moves colliders and kinematic bodies to Transforms changed since the last step.
    static void SyncTransforms();
    /// Tears the world down and forgets every collider, body and setting (tests).
    static void Reset();

    /// The Bullet world, for benchmarks that compare against raw Bullet calls only.
    static btDiscreteDynamicsWorld& NativeWorldForBenchmarks();
    /// Benchmarks: while set, the time spent inside Bullet's own calls (steps, sweeps, rays,
    /// contact tests) adds up in bulletSeconds, so a figure can be set beside Bullet's own cost.
    static inline bool measureBullet = false;
    static inline double bulletSeconds = 0;

private:
    friend class Collider;
    friend class Rigidbody;
    friend class Joint;
    friend struct PhysicsInternal;
    static void ColliderActive(Collider& c, bool on);
    static void ColliderDestroying(Collider& c);
    static void ColliderDeleted(Collider& c);
    static void BodyActive(Rigidbody& rb, bool on);
    static void JointActive(Joint& j, bool on);
    static void MarkPending(Collider& c);
    static void RebuildCollider(Collider& c);
    /// Applies mass and isKinematic edits to the built body now.
    static void ApplyBodyMode(Rigidbody& rb);
    /// Builds whatever was added or changed since the last call.
    static void Flush();
};

} // namespace engine
