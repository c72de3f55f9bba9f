// Rays, sphere sweeps and sphere overlaps against the world as it stands after the last sync.
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/PhysicsInternal.h"

namespace engine {

namespace {

using PI = PhysicsInternal;

// Longest cast: "infinite" rays must stay finite for Bullet's fractions.
constexpr float kMaxCastDistance = 1.0e5f;

// Infinity and NaN both become the longest cast. A negative length passes through unchanged, and
// the callers reject it.
float CastLength(float maxDistance) {
    return std::isfinite(maxDistance) ? std::min(maxDistance, kMaxCastDistance) : kMaxCastDistance;
}

/// The collider a cast result names, with its shape and world pose.
Collider* HitCollider(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info,
                      const btCollisionShape*& shape, btTransform& world) {
    // The user index tells which type the user pointer holds, so it must be checked before the
    // cast.
    if (o->getUserIndex() == kObjectCollider) {
        shape = o->getCollisionShape();
        world = o->getWorldTransform();
        return static_cast<Collider*>(o->getUserPointer());
    }
    if (o->getUserIndex() != kObjectBody) return nullptr;
    // Bullet reports the compound child's index in m_triangleIndex (children are convex only).
    auto* compound = static_cast<const btCompoundShape*>(o->getCollisionShape());
    // Without a valid child index the collider cannot be named; null makes the caller drop the
    // hit.
    const int i = info ? info->m_triangleIndex : -1;
    if (i < 0 || i >= compound->getNumChildShapes()) return nullptr;
    shape = compound->getChildShape(i);
    // A child's transform is relative to the body's centre of mass, so the body's pose is applied
    // in front of it.
    world = o->getWorldTransform() * compound->getChildTransform(i);
    // Attach stored the collider on its shape for this lookup, as a compound child has no object
    // of its own.
    return static_cast<Collider*>(shape->getUserPointer());
}

/// Signed distance from p to a convex shape's surface (negative inside).
btScalar ConvexDistance(const btCollisionShape* shape, const btTransform& world, const btVector3& p) {
    // The pose has no scale, so distances measured in the shape's own space are world distances.
    const btVector3 l = world.invXform(p);
    switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
        const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        const btVector3 d(std::fabs(l.x()) - h.x(), std::fabs(l.y()) - h.y(), std::fabs(l.z()) - h.z());
        // With half extents of 1, the point (3, 0.5, 0) gives d = (2, -0.5, -1): out is 2 long and
        // inside is 0, so the result is 2. The point (0.5, 0, 0) gives d = (-0.5, -1, -1), so the
        // nearest face counts and the result is -0.5.
        const btScalar inside = std::min(std::max(d.x(), std::max(d.y(), d.z())), btScalar(0));
        const btVector3 out(std::max(d.x(), btScalar(0)), std::max(d.y(), btScalar(0)), std::max(d.z(), btScalar(0)));
        return out.length() + inside;
    }
    case SPHERE_SHAPE_PROXYTYPE:
        return l.length() - static_cast<const btSphereShape*>(shape)->getRadius();
    case CAPSULE_SHAPE_PROXYTYPE: {
        auto* c = static_cast<const btCapsuleShape*>(shape);
        btVector3 d = l;
        const int up = c->getUpAxis();
        // Takes away the part of the offset that lies along the core segment, leaving the distance
        // to that segment. With half height 1 and radius 0.5, a point 3 up the axis is 2 from the
        // segment and 1.5 from the surface.
        d[up] -= btClamped(l[up], -c->getHalfHeight(), c->getHalfHeight());
        return d.length() - c->getRadius();
    }
    default:
        // A concave shape has no inside here; any positive value reads as outside.
        if (!shape->isConvex()) return 1;
        btGjkEpaSolver2::sResults r;
        return btGjkEpaSolver2::SignedDistance(p, 0, static_cast<const btConvexShape*>(shape), world, r);
    }
}

/// The caster's own collider: on the ignored object or below it.
bool Own(const Collider& c, const Transform* ignore) { return ignore && c.transform().IsChildOf(*ignore); }

/// Whether the cast tests this object at all. A body below the caster is its own, children and all;
/// any other body's children are checked one by one on a hit.
bool ObjectMayPass(const btBroadphaseProxy* proxy, int mask, const Transform* ignore) {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // A collider's own object has just one layer, so the mask can be settled before any narrow
    // test. A body's children may be on different layers, so for a body the mask waits for Counts.
    if (Collider* c = PI::AsCollider(o)) return LayerIn(c->gameObject().layer, mask) && !Own(*c, ignore);
    if (Rigidbody* rb = PI::AsBody(o)) return !(ignore && rb->transform().IsChildOf(*ignore));
    return false;
}

/// The hit's collider if the cast counts it: on the mask's layers and not the caster's own.
bool Counts(const Collider* c, int mask, const Transform* ignore) {
    return c && LayerIn(c->gameObject().layer, mask) && !Own(*c, ignore);
}

/// The ray under every Raycast, RaycastAll and Linecast. Counts hits on colliders of the mask's
/// layers that the ray does not start inside; keeps the nearest (and shortens the ray to it) or,
/// given a list, the nearest per collider over the whole length.
struct RayHits : btCollisionWorld::RayResultCallback {
    // One accepted hit; fraction runs from 0 at the start of the ray to 1 at its end.
    struct Hit {
        Collider* collider = nullptr;
        btScalar fraction = 1;
        btVector3 normal;  // world space, not normalised
    };

    const int mask;
    const Transform* const ignore;
    std::vector<Hit>* const every;  // in the order found; null to keep only the nearest
    btVector3 from, to;
    float length = 0;
    Hit nearest;

    RayHits(int layerMask, const Transform* ignoreOwn, std::vector<Hit>* everyHit = nullptr)
        : mask(layerMask), ignore(ignoreOwn), every(everyHit) {
        // Triangle meshes hit from behind are not hit: a ray leaving a closed mesh passes out.
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }

    /// Syncs the world and casts; false, casting nothing, for a zero direction or length.
    bool Cast(Vector3 origin, Vector3 direction, float maxDistance) {
        const Vector3 dir = direction.normalized();
        length = CastLength(maxDistance);
        // Written as a negated comparison so that a NaN length would be refused as well.
        if (dir == Vector3::zero() || !(length > 0)) return false;
        // Syncing comes before the test, which would otherwise see colliders where they were
        // earlier.
        PI::Prepare();
        from = ToBt(origin);
        to = ToBt(origin + dir * length);
        PI::InBullet timed;
        PI::state->world.rayTest(from, to, *this);
        return true;
    }

    void Report(const Hit& h, RaycastHit& out) const {
        // Turns the fraction back into world units: 0.25 of a ray 20 long is a distance of 5.
        out.point = FromBt(from.lerp(to, h.fraction));
        out.normal = FromBt(h.normal.normalized());
        out.distance = h.fraction * length;
        out.collider = h.collider;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override { return ObjectMayPass(proxy, mask, ignore); }
    // Bullet drops what lies beyond m_closestHitFraction, so this decides how far the ray still
    // reaches. Returning it unchanged ignores a hit without shortening the ray, so colliders
    // behind it can still be found.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const btCollisionShape* shape;
        btTransform world;
        Collider* c = HitCollider(r.m_collisionObject, r.m_localShapeInfo, shape, world);
        if (!Counts(c, mask, ignore)) return m_closestHitFraction;
        // Only convex shapes have an inside to start in. A start exactly on the surface gives 0
        // and still counts.
        if (shape->isConvex() && ConvexDistance(shape, world, from) < 0) return m_closestHitFraction;
        const Hit hit{c, r.m_hitFraction,
                      normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal};
        // Bullet's own hasHit() looks at this member.
        m_collisionObject = r.m_collisionObject;
        if (every) {
            // A mesh can report several triangles, so a collider already listed keeps only its
            // nearest hit.
            auto it = std::find_if(every->begin(), every->end(), [c](const Hit& h) { return h.collider == c; });
            if (it == every->end()) every->push_back(hit);
            else if (hit.fraction < it->fraction) *it = hit;
            // The fraction stays at 1 here, so that farther colliders go on being reported.
            return m_closestHitFraction;
        }
        // Shortening the ray means later reports are nearer ones, so the last accepted hit is the
        // nearest.
        m_closestHitFraction = r.m_hitFraction;
        nearest = hit;
        return r.m_hitFraction;
    }
};

// The sweep counterpart of RayHits, keeping only the nearest hit. The caller must set from, radius
// and mask, which have no defaults.
struct ClosestSweep : btCollisionWorld::ConvexResultCallback {
    btVector3 from;
    btScalar radius;
    int mask;
    const Transform* ignore = nullptr;
    Collider* collider = nullptr;
    btVector3 normal, point;

    bool needsCollision(btBroadphaseProxy* proxy) const override { return ObjectMayPass(proxy, mask, ignore); }
    // Each hit is checked against the start position: a sphere of radius 0.5 whose centre starts
    // 0.3 from a convex surface already overlaps it, so that collider is skipped. For a mesh, a
    // hit at fraction 0 stands for the same thing.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const btCollisionShape* shape;
        btTransform world;
        Collider* c = HitCollider(r.m_hitCollisionObject, r.m_localShapeInfo, shape, world);
        if (!Counts(c, mask, ignore)) return m_closestHitFraction;
        // Colliders the sphere overlaps where it starts are not hit.
        if (shape->isConvex() ? ConvexDistance(shape, world, from) < radius : r.m_hitFraction <= 0)
            return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        collider = c;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Despite the member's name, Bullet gives a sweep's hit point in world space, so unlike
        // the normal it needs no conversion.
        point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }
};

// Collects each collider the query sphere touches, once. It is fed contact points, of which one
// pair can yield several.
struct OverlapQuery : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* query;
    int mask;
    bool stopAtFirst = false;
    std::vector<Collider*> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // Once something is found, stopAtFirst turns away every remaining object before its costly
        // contact test.
        return !(stopAtFirst && !found.empty()) && ObjectMayPass(proxy, mask, nullptr);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Bullet also reports points that are close but still apart; exact contact, at distance 0,
        // counts as an overlap.
        if (cp.getDistance() > 0) return 0;
        // The query may come as either side of the pair, so the other side is the one wanted.
        Collider* c = PI::WrapperCollider(w0->getCollisionObject() == query ? w1 : w0);
        // The layer is tested again because ObjectMayPass lets a whole body through whatever its
        // children's layers are.
        if (c && LayerIn(c->gameObject().layer, mask) && std::find(found.begin(), found.end(), c) == found.end())
            found.push_back(c);
        return 0;
    }
};

std::vector<Collider*> Overlap(Vector3 center, float radius, int layerMask, bool stopAtFirst) {
    // Rejects negative and NaN radii. Zero is allowed and is raised to 0.0001 below, which makes
    // it nearly a point test.
    if (!(radius >= 0)) return {};
    PI::Prepare();
    btSphereShape sphere(std::max(radius, 1e-4f));
    // The query object is never added to the world, so it can live on the stack along with its
    // shape.
    btCollisionObject query;
    query.setCollisionShape(&sphere);
    query.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapQuery cb;
    cb.query = &query;
    cb.mask = layerMask;
    cb.stopAtFirst = stopAtFirst;
    PI::Querying querying(PI::state->dispatcher);
    PI::InBullet timed;
    PI::state->world.contactTest(&query, cb);
    // A member is not moved out by a plain return, so without std::move the list would be copied.
    return std::move(cb.found);
}

} // namespace

// Null when the hit holds no collider, as in a RaycastHit that no cast has filled in.
Transform* RaycastHit::transform() const {
    Collider* c = collider.get();
    return c ? &c->transform() : nullptr;
}

Rigidbody* RaycastHit::rigidbody() const {
    Collider* c = collider.get();
    return c ? c->attachedRigidbody() : nullptr;
}

// On a miss hit is left untouched, so a caller must look at the result before reading it.
bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      const Transform* ignore) {
    RayHits ray(layerMask, ignore);
    if (!ray.Cast(origin, direction, maxDistance) || !ray.nearest.collider) return false;
    ray.Report(ray.nearest, hit);
    return true;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, const Transform* ignore) {
    // The hit is thrown away; this overload only answers whether there was one.
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, ignore);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, const Transform* ignore) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, ignore);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                            const Transform* ignore) {
    std::vector<RaycastHit> out;
    std::vector<RayHits::Hit> hits;
    // The ray keeps a pointer to hits, so the list must live as long as the ray.
    RayHits ray(layerMask, ignore, &hits);
    if (!ray.Cast(origin, direction, maxDistance)) return out;
    // Bullet reports in broadphase order, so the nearest-first order comes from here. Hits at
    // equal fractions have no set order.
    std::sort(hits.begin(), hits.end(), [](auto& a, auto& b) { return a.fraction < b.fraction; });
    for (auto& h : hits) {
        RaycastHit r;
        ray.Report(h, r);
        out.push_back(r);
    }
    return out;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask, const Transform* ignore) {
    return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, ignore);
}

// Sweeps a sphere from origin along the ray and fills hit only on success. The checks mirror
// RayHits::Cast, with one more for the radius: zero or NaN finds nothing and does not fall back to
// a plain ray.
bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                         const Transform* ignore) {
    const Vector3 dir = direction.normalized();
    const float length = CastLength(maxDistance);
    if (dir == Vector3::zero() || !(length > 0) || !(radius > 0)) return false;
    PI::Prepare();
    btSphereShape sphere(radius);
    const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * length));
    ClosestSweep cb;
    cb.from = from.getOrigin();
    cb.radius = radius;
    cb.mask = layerMask;
    cb.ignore = ignore;
    {
        PI::InBullet timed;
        PI::state->world.convexSweepTest(&sphere, from, to, cb);
    }
    if (!cb.collider) return false;
    btVector3 n = cb.normal.normalized();
    if (n.dot(ToBt(dir)) > 0) n = -n;  // toward the caster, whichever way Bullet's pair order put it
    hit.point = FromBt(cb.point);
    hit.normal = FromBt(n);
    // This is how far the sphere's centre travels, not the distance to the contact point. Radius
    // 0.5 moving straight at a wall 10 away gives distance 9.5, while hit.point lies on the wall
    // at 10.
    hit.distance = cb.m_closestHitFraction * length;
    hit.collider = cb.collider;
    return true;
}

bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, int layerMask,
                         const Transform* ignore) {
    return SphereCast(ray.origin, radius, ray.direction, hit, maxDistance, layerMask, ignore);
}

// Turns the segment into a ray with a unit direction: (0, 0, 0) to (0, 0, 4) casts along (0, 0, 1)
// for 4. Equal end points give false, which also avoids dividing by zero. The longest cast applies
// to segments too.
bool Physics::Linecast(Vector3 start, Vector3 end, RaycastHit& hit, int layerMask, const Transform* ignore) {
    const Vector3 d = end - start;
    const float length = d.magnitude();
    if (!(length > 0)) return false;
    return Raycast(start, d / length, hit, length, layerMask, ignore);
}

bool Physics::Linecast(Vector3 start, Vector3 end, int layerMask, const Transform* ignore) {
    RaycastHit hit;
    return Linecast(start, end, hit, layerMask, ignore);
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, int layerMask) {
    return Overlap(center, radius, layerMask, false);
}

// Same query as OverlapSphere, but it stops once one collider is found.
bool Physics::CheckSphere(Vector3 center, float radius, int layerMask) {
    return !Overlap(center, radius, layerMask, true).empty();
}

} // namespace engine
