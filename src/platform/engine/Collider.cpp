/*
 * Turns the fields of each collider type into a Bullet collision shape, and answers bounds and
 * nearest-point queries from that shape. Lifecycle events are passed on to Physics, which is told
 * about them while the shape still exists. Each BuildShape first records the field values it works
 * from, so ShapeChanged compares against the last attempt even if that one failed, then checks
 * them and sets shape_. World scale is built into the shape, so queries place it with rotation and
 * position alone. ReleaseShape has to run before a rebuild: BuildShape overwrites shape_ without
 * freeing it, and a mesh appends to shapeFloats_.
 */
#include "platform/engine/Collider.h"

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/Model.h"

namespace engine {

ENGINE_REGISTER_ABSTRACT(Collider) {
    c.field("isTrigger", &Collider::isTrigger, "default false; overlaps raise trigger callbacks instead of colliding");
}

ENGINE_REGISTER(BoxCollider) {
    c.field("center", &BoxCollider::center, "local offset, default 0,0,0")
        .field("size", &BoxCollider::size, "local size, default 1,1,1");
}

ENGINE_REGISTER(SphereCollider) {
    c.field("center", &SphereCollider::center, "local offset, default 0,0,0")
        .field("radius", &SphereCollider::radius, "default 0.5; scaled by the largest axis of the object's scale");
}

ENGINE_REGISTER(CapsuleCollider) {
    c.field("center", &CapsuleCollider::center, "local offset, default 0,0,0")
        .field("radius", &CapsuleCollider::radius, "default 0.5")
        .field("height", &CapsuleCollider::height, "end to end, default 2")
        .field("direction", &CapsuleCollider::direction, "axis of the height: 0 = x, 1 = y (default), 2 = z");
}

ENGINE_REGISTER(MeshCollider) {
    c.field("vertices", &MeshCollider::vertices, "local positions")
        .field("triangles", &MeshCollider::triangles, "three vertex indices per triangle, clockwise seen from the front")
        .field("convex", &MeshCollider::convex, "default false; true uses the vertices' convex hull")
        .field("mesh", &MeshCollider::mesh,
               "with no vertices: a model's triangles at rest, models/x.glb or models/x.glb#Node (that node and its children)");
}

ENGINE_REGISTER(TerrainCollider) {
    c.field("resolution", &TerrainCollider::resolution, "samples per side, at least 2")
        .field("size", &TerrainCollider::size, "metres, default 100,10,100; heights are scaled by size.y")
        .field("heights", &TerrainCollider::heights, "resolution*resolution values 0..1, rows along x, row by row along z");
}

namespace {

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Returns false in every case, so that a BuildShape can report and leave in one statement. A
// capsule with direction 3 logs "CapsuleCollider on 'Level/Post': direction must be 0, 1 or 2, got
// 3; it has no collision".
bool Fail(const Collider& c, const char* kind, const std::string& what) {
    Debug::LogError(Concat(kind, " on '", c.gameObject().path(), "': ", what, "; it has no collision"));
    return false;
}

} // namespace

// ---- Collider ----

Collider::~Collider() {
    // Physics has to hear of this before the shape is freed, since the world may still refer to
    // it.
    Physics::ColliderDeleted(*this);
    ReleaseShape();
}

void Collider::ReleaseShape() {
    // The order follows who points at whom: a mesh shape uses the mesh interface, and the
    // interface uses the two arrays. Bullet frees neither of them with the shape. Calling this
    // with nothing built is fine, because deleting null does nothing.
    delete shape_;
    shape_ = nullptr;
    delete meshInterface_;
    meshInterface_ = nullptr;
    shapeFloats_.clear();
    shapeInts_.clear();
}

void Collider::OnActiveAndEnabledChanged(bool now) { Physics::ColliderActive(*this, now); }

void Collider::OnDestroy() { Physics::ColliderDestroying(*this); }

Rigidbody* Collider::attachedRigidbody() const {
    // body_ is preferred when set. Without it the search starts at this object and goes up parent
    // by parent, so the nearest Rigidbody wins, and reaching the root without one means the
    // collider is static.
    if (body_) return body_;
    for (const GameObject* g = &gameObject(); g; g = g->parent())
        if (Rigidbody* rb = g->GetComponent<Rigidbody>()) return rb;
    return nullptr;
}

void Collider::Refresh() { Physics::RebuildCollider(*this); }

Bounds Collider::bounds() const {
    const Transform& t = transform();
    if (!shape_) return Bounds(t.position(), Vector3::zero());
    btVector3 lo, hi;
    // The offset goes through TransformPoint and so picks up the scale, while the transform given
    // to Bullet has none because the shape was built scaled. The Transform and offset are read
    // live, but the shape is the last one built: a moved center shows at once, a new size after
    // the next rebuild.
    shape_->getAabb(btTransform(btQuaternion(t.rotation().x, t.rotation().y, t.rotation().z, t.rotation().w),
                                ToBt(t.TransformPoint(ShapeOffset()))),
                    lo, hi);
    Bounds b;
    b.SetMinMax(FromBt(lo), FromBt(hi));
    return b;
}

Vector3 Collider::ClosestPoint(Vector3 p) const {
    // The solver below works on convex shapes. A triangle mesh or terrain gets the nearest point
    // of its world box instead, which may lie off the real surface.
    if (!shape_ || !shape_->isConvex()) return bounds().ClosestPoint(p);
    const Transform& t = transform();
    const Quaternion q = t.rotation();
    const btTransform world(btQuaternion(q.x, q.y, q.z, q.w), ToBt(t.TransformPoint(ShapeOffset())));
    // A sphere of radius 0 stands in for the point p, as the solver measures between two shapes.
    btSphereShape point(0);
    btGjkEpaSolver2::sResults r;
    const btTransform at(btQuaternion::getIdentity(), ToBt(p));
    // Distance returns false when the two shapes overlap, which here means that p is inside.
    // Otherwise witnesses[0] is the nearest point on the first shape, in world space.
    if (!btGjkEpaSolver2::Distance(static_cast<const btConvexShape*>(shape_), world, &point, at, btVector3(1, 0, 0), r))
        return p;  // inside
    return FromBt(r.witnesses[0]);
}

// ---- shapes ----

bool BoxCollider::BuildShape(Vector3 scale) {
    built_[0] = center;
    built_[1] = size;
    if (!Finite(size) || !Finite(center)) return Fail(*this, "BoxCollider", "size and center must be finite");
    // Absolute values, because a mirrored object has a negative scale and half extents must not be
    // negative: size 2,1,1 at scale -3,1,1 gives 3,0.5,0.5.
    const Vector3 half = Vector3::Scale(Abs(size), Abs(scale)) * 0.5f;
    // btBoxShape takes half extents. For the margin set next, a unit cube keeps 0.04, while a box
    // 0.02 thick has a half extent of 0.01 and gets 0.005.
    auto* box = new btBoxShape(ToBt(half));
    // Bullet keeps the margin inside the box; thin boxes need a thinner one.
    box->setMargin(std::min(0.04f, 0.5f * std::min({half.x, half.y, half.z})));
    shape_ = box;
    return true;
}

bool SphereCollider::BuildShape(Vector3 scale) {
    builtCenter_ = center;
    builtRadius_ = radius;
    // Written as !(radius >= 0) so that NaN, which fails any comparison, is refused along with
    // negative values.
    if (!(radius >= 0) || !std::isfinite(radius) || !Finite(center))
        return Fail(*this, "SphereCollider", Concat("radius must be 0 or more, got ", radius));
    const Vector3 s = Abs(scale);
    // A Bullet sphere cannot be stretched into an ellipsoid, so the largest axis decides: radius
    // 0.5 at scale 1,3,2 becomes 1.5.
    shape_ = new btSphereShape(radius * std::max({s.x, s.y, s.z}));
    return true;
}

bool CapsuleCollider::BuildShape(Vector3 scale) {
    builtCenter_ = center;
    builtRadius_ = radius;
    builtHeight_ = height;
    builtDirection_ = direction;
    // Must come before s[direction] below, which uses the value as an index. builtDirection_
    // already holds the bad value, so the error is not raised again until a field changes.
    if (direction < 0 || direction > 2)
        return Fail(*this, "CapsuleCollider", Concat("direction must be 0, 1 or 2, got ", direction));
    if (!(radius >= 0) || !std::isfinite(radius) || !std::isfinite(height) || !Finite(center))
        return Fail(*this, "CapsuleCollider", "radius and height must be finite, radius 0 or more");
    const Vector3 s = Abs(scale);
    const float along = s[direction];
    // The modulo picks the two axes other than the height's: for direction 1 these are 2 and 0.
    // The larger one is used because the caps have to stay round.
    const float across = std::max(s[(direction + 1) % 3], s[(direction + 2) % 3]);
    const float r = radius * across;
    // Bullet wants the length of the cylinder between the caps, while height includes the caps.
    // Radius 0.5 and height 2 at scale 1,3,1 along y give r = 0.5 and a cylinder of 6 - 1 = 5.
    // When the caps alone are taller than the height, as at scale 4,1,1 with r = 2, the length
    // stops at 0 and the capsule is a sphere.
    const float cylinder = std::max(0.0f, height * along - 2.0f * r);
    if (direction == 0) shape_ = new btCapsuleShapeX(r, cylinder);
    else if (direction == 1) shape_ = new btCapsuleShape(r, cylinder);
    else shape_ = new btCapsuleShapeZ(r, cylinder);
    return true;
}

// The model's triangles, as its renderer places them at rest, in the object's own space.
bool MeshCollider::TakeModelTriangles() {
    const size_t hash = mesh.find('#');
    // Without a '#', hash is npos and substr returns the whole string as the path.
    const std::string path = mesh.substr(0, hash);
    std::string err;
    const std::shared_ptr<const Model> model = Model::LoadAsset(path, err);
    if (!model) return Fail(*this, "MeshCollider", Concat("mesh ", path, ": ", err));
    std::vector<int> nodes = model->order;
    if (hash != std::string::npos) {
        const std::string name = mesh.substr(hash + 1);
        const int node = model->FindNode(name);
        if (node < 0) return Fail(*this, "MeshCollider", Concat("mesh ", path, " has no node '", name, "'"));
        nodes = model->Subtree(node);
    }
    std::vector<NodePose> pose;
    std::vector<Matrix4x4> rest;
    model->RestPose(pose);
    // Matrices are worked out for the whole model even when one node is wanted, because a node's
    // place depends on its parents. A part picked with '#' therefore stays where it sits in the
    // full model.
    model->WorldMatrices(pose, rest);
    vertices.clear();
    triangles.clear();
    for (int n : nodes) {
        const ModelNode& node = model->nodes[static_cast<size_t>(n)];
        if (node.mesh < 0) continue;
        for (const ModelPrimitive& p : model->meshes[static_cast<size_t>(node.mesh)].primitives) {
            // Indices of a primitive count from its own first vertex, so they are shifted by what
            // is already in the list: after a primitive with 24 vertices, index 0 of the next
            // becomes 24.
            const int base = static_cast<int>(vertices.size());
            for (const Vector3& v : p.positions) vertices.push_back(rest[static_cast<size_t>(n)].MultiplyPoint3x4(v));
            for (uint32_t i : p.indices) triangles.push_back(base + static_cast<int>(i));
        }
    }
    // Marks the arrays as taken from the file, which lets BuildShape throw them away when mesh
    // names another one.
    fromModel_ = true;
    if (triangles.empty()) return Fail(*this, "MeshCollider", Concat("mesh ", mesh, " has no triangles"));
    return true;
}

bool MeshCollider::BuildShape(Vector3 scale) {
    // Triangles an earlier file gave make way for the new file's; vertices set by hand stay.
    if (fromModel_ && mesh != builtMesh_) {
        vertices.clear();
        triangles.clear();
        fromModel_ = false;
    }
    builtMesh_ = mesh;
    // Vertices already present win over the model file, so a rebuild for a new scale does not load
    // the model again. With neither vertices nor a mesh this is true, and the check for empty
    // vertices below reports the problem.
    const bool took = !vertices.empty() || mesh.empty() || TakeModelTriangles();
    // Counted after the model has filled the arrays; counted earlier, the new sizes would look
    // like an edit and cause another rebuild at the next check.
    builtVertexCount_ = vertices.size();
    builtIndexCount_ = triangles.size();
    builtConvex_ = convex;
    if (!took) return false;
    if (vertices.empty()) return Fail(*this, "MeshCollider", "no vertices");
    for (const Vector3& v : vertices)
        if (!Finite(v)) return Fail(*this, "MeshCollider", "a vertex is not a finite number");
    // The scaled positions go into a separate array. The vertices field keeps its unscaled values,
    // so a later rebuild at another scale starts from the original and does not scale twice.
    shapeFloats_.reserve(vertices.size() * 3);
    for (const Vector3& v : vertices) {
        const Vector3 w = Vector3::Scale(v, scale);
        shapeFloats_.insert(shapeFloats_.end(), {w.x, w.y, w.z});
    }
    if (convex) {
        // The hull needs the points alone, so triangles are neither checked nor used here. Bullet
        // copies the points into the shape.
        auto* hull = new btConvexHullShape(shapeFloats_.data(), static_cast<int>(vertices.size()), 3 * sizeof(float));
        // Bullet adds the margin around the outside of a hull, so a small value keeps the surface
        // close to the vertices.
        hull->setMargin(0.005f);
        shape_ = hull;
        return true;
    }
    if (triangles.empty() || triangles.size() % 3 != 0)
        return Fail(*this, "MeshCollider", Concat("triangles must hold 3 indices per triangle, got ", triangles.size()));
    // Bullet reads vertices by these indices without a range check, so one bad index would read
    // outside the array.
    for (size_t i = 0; i < triangles.size(); ++i)
        if (triangles[i] < 0 || static_cast<size_t>(triangles[i]) >= vertices.size())
            return Fail(*this, "MeshCollider",
                        Concat("triangle index ", triangles[i], " at ", i, " is out of range (", vertices.size(), " vertices)"));
    // Bullet keeps pointers into this copy and into shapeFloats_. Pointing at the public triangles
    // field instead would leave the shape with a dangling pointer as soon as someone resized it.
    shapeInts_ = triangles;
    meshInterface_ = new btTriangleIndexVertexArray(static_cast<int>(triangles.size() / 3), shapeInts_.data(),
                                                    3 * sizeof(int), static_cast<int>(vertices.size()),
                                                    shapeFloats_.data(), 3 * sizeof(float));
    shape_ = new btBvhTriangleMeshShape(meshInterface_, true);
    return true;
}

bool TerrainCollider::BuildShape(Vector3 scale) {
    builtResolution_ = resolution;
    builtSize_ = size;
    builtCount_ = heights.size();
    if (resolution < 2) return Fail(*this, "TerrainCollider", Concat("resolution must be at least 2, got ", resolution));
    // Converted before multiplying, so that a large resolution does not overflow int.
    const size_t want = static_cast<size_t>(resolution) * static_cast<size_t>(resolution);
    if (heights.size() != want)
        return Fail(*this, "TerrainCollider", Concat("needs ", want, " heights for resolution ", resolution, ", got ", heights.size()));
    // A height of 0 is allowed and gives flat ground, but x and z must be above 0. The negated
    // form also refuses NaN.
    if (!(size.x > 0 && size.y >= 0 && size.z > 0) || !Finite(size))
        return Fail(*this, "TerrainCollider", "size must be positive");
    // Heights are stored in metres: with size.y = 10, a sample of 0.5 becomes 5, 1.7 is clamped to
    // 10, and one that is not finite becomes 0.
    shapeFloats_.resize(want);
    for (size_t i = 0; i < want; ++i)
        shapeFloats_[i] = std::isfinite(heights[i]) ? std::clamp(heights[i], 0.0f, 1.0f) * size.y : 0.0f;
    // Bullet keeps the pointer to the samples, so shapeFloats_ must stay untouched for as long as
    // the shape lives. Bullet also centres a heightfield on its origin, using the 0 to size.y
    // range given here; ShapeOffset's half size moves its corner back to the object's position.
    auto* field = new btHeightfieldTerrainShape(resolution, resolution, shapeFloats_.data(), 0.0f, size.y, 1, false);
    const Vector3 s = Abs(scale);
    const float cells = static_cast<float>(resolution - 1);
    // Samples are one unit apart before scaling, and a side has one cell fewer than samples: 5
    // samples over 100 metres make 4 cells of 25. The y factor is the object's scale alone, since
    // size.y is already in the heights.
    field->setLocalScaling(btVector3(size.x / cells * s.x, s.y, size.z / cells * s.z));
    // Height bounds per chunk of cells: a ray passes over the chunks it cannot touch untested.
    field->buildAccelerator();
    shape_ = field;
    return true;
}

} // namespace engine
